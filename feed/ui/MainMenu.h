#pragma once
// The main window's menu bar. Every menu and item carries its well-known
// object name ("MenuNew", "MenuRelink", …) and its Traditional caption; the
// Simplified captions are derived from those for non-Traditional systems.

#include <QHash>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;

namespace vxap {

class MainMenu : public QObject {
    Q_OBJECT
public:
    MainMenu(QMenuBar* bar, QObject* parent = nullptr);

    // The item or menu with this object name; nullptr when unknown.
    QAction* action(const QString& name) const;
    QMenu* menu(const QString& name) const;
    QList<QAction*> allActions() const { return m_actions.values(); }

    // Switch every caption to the Simplified form (GBK characters).
    void useSimplifiedCaptions();
    void useTraditionalCaptions();

    // The spare items under the help menu, filled later with help pages.
    QList<QAction*> spareHelpItems() const { return m_spareHelp; }
    void showHelpSeparator(bool visible);
    QMenu* windowMenu() const { return m_windowMenu; }

private:
    QMenu* addMenu(QMenuBar* bar, const char* name, const char* caption);
    QAction* addItem(QMenu* menu, const char* name, const char* caption, bool checkable = false);
    QAction* addSeparator(QMenu* menu, const char* name = nullptr);

    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
    QList<QAction*> m_spareHelp;
    QAction* m_helpSeparator = nullptr;
    QMenu* m_windowMenu = nullptr;
};

} // namespace vxap
