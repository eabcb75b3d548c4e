#pragma once
// The external programs dialog ("外部功能(下單) Foreign function"): the
// user's list of programs (typically brokers' order entry programs) and the
// desktop's calculator and editors, started from here. It stays on top and
// has two faces: the run face (the list and "執行 Yes") and the setup face
// (the list under the editing group).

#include "feed/core/ExternalAppList.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace vxap {

class UserPrompter;

class TFormExternalApp : public QDialog {
    Q_OBJECT
public:
    enum class Face { Run, Setup };
    // Asks for a program file; empty when the user cancelled.
    using FileAsker = std::function<QString(QWidget* parent)>;

    TFormExternalApp(QWidget* parent, UserPrompter* prompter);

    // Shows the dialog in the face.
    void showFace(Face face);
    Face face() const { return m_face; }
    void setFileAsker(FileAsker asker) { m_askFile = std::move(asker); }

    const ExternalAppList& list() const { return m_list; }
    QListWidget* listBox() const { return m_listBox; }
    QLineEdit* titleEdit() const { return m_title; }
    QLineEdit* pathEdit() const { return m_path; }
    QLineEdit* folderEdit() const { return m_folder; }

    // The buttons' actions.
    void browse();
    void addProgram();
    void removeProgram();
    void moveProgram(bool up);
    void runSelected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applyFace();
    void fillList(int selected);
    void fillFields(int row);
    void clearFields();
    void addToolButton(const char* name, const char* caption, int tool, QLayout* layout);
    void tell(const QString& text);

    ExternalAppList m_list;
    UserPrompter* m_prompter;
    FileAsker m_askFile;
    Face m_face = Face::Run;
    QGroupBox* m_setup;
    QGroupBox* m_run;
    QListWidget* m_listBox;
    QLineEdit* m_title;
    QLineEdit* m_path;
    QLineEdit* m_folder;
    QPushButton* m_runButton;
};

} // namespace vxap
