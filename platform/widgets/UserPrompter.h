#pragma once
// Questions and notices shown to the user. Windows ask through this interface
// so that tests can answer without a modal loop.

#include <QString>

class QWidget;

namespace vxap {

class UserPrompter {
public:
    virtual ~UserPrompter() = default;
    // A topmost Yes/No question; returns true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& text, const QString& caption, bool defaultNo) = 0;
    virtual void inform(QWidget* parent, const QString& text, const QString& caption) = 0;
    virtual void error(QWidget* parent, const QString& text, const QString& caption) = 0;
};

// Message boxes.
class MessageBoxPrompter : public UserPrompter {
public:
    bool askYesNo(QWidget* parent, const QString& text, const QString& caption, bool defaultNo) override;
    void inform(QWidget* parent, const QString& text, const QString& caption) override;
    void error(QWidget* parent, const QString& text, const QString& caption) override;
};

} // namespace vxap
