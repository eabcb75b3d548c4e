/*
 * Starts external programs detached and finds a desktop tool by trying a fixed list of executable
 * names, in order, on the PATH.
 */
#include "feed/core/ExternalProgram.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace vxap {

bool ExternalProgram::start(const EXTERNAL_APP& app)
{
    if (app.path.isEmpty())
        return false;
    // An empty folder falls back to the current directory as the working directory.
    const QString folder = app.folder.isEmpty() ? QDir::currentPath() : app.folder;
    return QProcess::startDetached(app.path, {}, folder);
}

QStringList ExternalProgram::candidates(Tool tool)
{
    // The text editors, used for Notepad and as the fallback after the word processors for
    // WordPad.
    QStringList editors { QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("kate"),
        QStringLiteral("mousepad"), QStringLiteral("xed"), QStringLiteral("pluma"), QStringLiteral("leafpad") };
    switch (tool) {
    case Tool::Calculator:
        return { QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
            QStringLiteral("mate-calc"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc") };
    case Tool::Notepad:
        return editors;
    case Tool::WordPad:
        // A word processor where there is one, else the text editor.
        return QStringList { QStringLiteral("abiword"), QStringLiteral("lowriter") } + editors;
    }
    return {};
}

QString ExternalProgram::find(Tool tool)
{
    for (const QString& name : candidates(tool)) {
        // findExecutable searches the PATH and returns empty when the name is absent, so the first
        // hit wins.
        QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

} // namespace vxap
