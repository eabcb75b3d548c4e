#pragma once
// The user agreement shown before the first login.

#include <QDialog>

class QPushButton;
class QTextEdit;

namespace vxap {

class TOKBottomDlgContract : public QDialog {
    Q_OBJECT
public:
    explicit TOKBottomDlgContract(QWidget* parent = nullptr);

    // Hidden when the agreement is only shown for reading (Help menu).
    void setCancelVisible(bool visible);
    QString agreementText() const;

private:
    QTextEdit* m_text = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace vxap
