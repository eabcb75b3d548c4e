/*
 * Reads and writes the main window's stored values under the root key through C_REGISTER, and sets
 * the work folder. load starts from the struct's defaults and replaces each one only when its key
 * exists, raising numbers to their minimums. saveMainWindowState writes the close-time values
 * back, and enterWorkFolder makes the stored or default folder the current directory.
 */
#include "feed/core/MainWindowSettings.h"

#include "foundation/C_REGISTER.h"
#include "foundation/ServiceConstants.h"

#include <QDir>

#include <algorithm>

namespace vxap {

int storedInt(const QString& text)
{
    // Only an optional sign and the ASCII digits after it are parsed: "  42px" gives 42 and "-7"
    // gives -7, while "abc" leaves an empty prefix that toLongLong rejects, giving 0.
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t.at(end) == QLatin1Char('-') || t.at(end) == QLatin1Char('+')))
        ++end;
    while (end < t.size() && t.at(end).isDigit() && t.at(end).unicode() < 0x80)
        ++end;
    bool ok = false;
    const long long value = t.left(end).toLongLong(&ok);
    // A digit run too long for long long also fails here and gives 0; values that fit long long
    // but not int are clamped to the int range.
    if (!ok)
        return 0;
    return int(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

MainWindowSettings MainWindowSettings::load()
{
    MainWindowSettings s;
    C_REGISTER reg;
    if (const auto v = reg.readString(QStringLiteral("ServerCount"))) {
        // The index picks one of four addresses; a negative stored number
        // must not give a negative index.
        s.serverIndex = ((storedInt(*v) % 4) + 4) % 4;
    }
    if (const auto v = reg.readString(QStringLiteral("WeightIndexClose")))
        s.weightClosed = storedInt(*v) != 0;
    if (const auto v = reg.readString(QStringLiteral("Width")))
        s.width = std::max(storedInt(*v), kMinimumMainWidth);
    if (const auto v = reg.readString(QStringLiteral("Height")))
        s.height = std::max(storedInt(*v), kMinimumMainHeight);
    if (const auto v = reg.readString(QStringLiteral("WindowState")))
        s.maximized = *v == QLatin1String("wsMaximized");
    if (const auto v = reg.readString(QStringLiteral("ActiveWindows")))
        s.activeWindows = std::max(storedInt(*v), 1);
    if (const auto v = reg.readString(QStringLiteral("CommonStockListShowQuote")))
        s.showQuoteInList = *v == QLatin1String("1");
    // These three are false both when the key is absent and when it holds anything but "1".
    s.stockNameRight = reg.readString(QStringLiteral("StockNameRight")).value_or(QString()) == QLatin1String("1");
    s.singleClick = reg.readString(QStringLiteral("SingleClick")).value_or(QString()) == QLatin1String("1");
    s.saveInfo = reg.readString(QStringLiteral("SaveInfo")).value_or(QString()) == QLatin1String("1");
    // An existing "Version" is never overwritten.
    if (!reg.readString(QStringLiteral("Version")))
        reg.writeString(QStringLiteral("Version"), QLatin1String(kClientVersion));
    return s;
}

void saveMainWindowState(const MainWindowCloseState& state)
{
    C_REGISTER reg;
    reg.writeString(
        QStringLiteral("WindowState"), state.maximized ? QStringLiteral("wsMaximized") : QStringLiteral("wsNormal"));
    // A maximized window writes no size, so the last normal size stays stored for the next start.
    if (!state.maximized) {
        reg.writeString(QStringLiteral("Width"), QString::number(state.width));
        reg.writeString(QStringLiteral("Height"), QString::number(state.height));
    }
    reg.writeString(QStringLiteral("ActiveWindows"), QString::number(std::max(state.activeWindows, 1)));
    reg.writeString(QStringLiteral("SaveInfo"), state.saveInfo ? QStringLiteral("1") : QStringLiteral("0"));
}

QString defaultWorkFolder(bool simplifiedEdition)
{
    return QDir::home().absoluteFilePath(QLatin1String(simplifiedEdition ? kWorkDirSimplified : kWorkDirTraditional));
}

QString enterWorkFolder(bool simplifiedEdition)
{
    C_REGISTER reg;
    QString folder = reg.readString(QStringLiteral("NewWorkDir")).value_or(QString());
    if (folder.isEmpty()) {
        folder = defaultWorkFolder(simplifiedEdition);
        reg.writeString(QStringLiteral("NewWorkDir"), folder);
    }
    // After a failed retry the process stays in its previous folder, and that folder is what is
    // returned.
    if (!QDir::setCurrent(folder)) {
        QDir().mkpath(folder);
        QDir::setCurrent(folder); // when this fails too, files go to the current folder
    }
    return QDir::currentPath();
}

} // namespace vxap
