/*
 * Implements the prompter with modal, topmost message boxes built by one helper.
 */
#include "platform/widgets/UserPrompter.h"

#include <QMessageBox>

namespace vxap {

namespace {
int runBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& caption,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // exec() returns the clicked standard button, which askYesNo compares with Yes.
    return box.exec();
}
} // namespace

bool MessageBoxPrompter::askYesNo(QWidget* parent, const QString& text, const QString& caption, bool defaultNo)
{
    // defaultNo picks the button that Enter activates; any result other than Yes gives false.
    return runBox(parent, QMessageBox::Question, text, caption, QMessageBox::Yes | QMessageBox::No,
               defaultNo ? QMessageBox::No : QMessageBox::Yes)
        == QMessageBox::Yes;
}

void MessageBoxPrompter::inform(QWidget* parent, const QString& text, const QString& caption)
{
    runBox(parent, QMessageBox::Information, text, caption, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxPrompter::error(QWidget* parent, const QString& text, const QString& caption)
{
    runBox(parent, QMessageBox::Critical, text, caption, QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace vxap
