#pragma once
// The main window's part of condition screening: the user data block that
// holds the ten conditions (type 28), the reference conditions (type 252),
// and the screening dialog, created once and shown modally.

#include "feed/core/ScreeningConditions.h"

#include <QObject>

class QWidget;

namespace vxap {

class MessageDispatcher;
class TFormSerchStock;
class UserPrompter;

class MainScreening : public QObject {
    Q_OBJECT
public:
    // Finished conditions go to window as message 1529.
    MainScreening(QWidget* window, MessageDispatcher& dispatcher, UserPrompter* prompter);
    ~MainScreening() override;

    // Shows the dialog modally and returns; a slot of 0..9 is selected first.
    void open(int slot = -1);

    TFormSerchStock* dialog() const { return m_dialog; }
    const UserDataBlock& block() const { return m_block; }

private:
    UserDataBlock m_block;
    TFormSerchStock* m_dialog = nullptr;
};

} // namespace vxap
