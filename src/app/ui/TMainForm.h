#pragma once

#include <QMainWindow>
#include <functional>

class QComboBox;
class QFrame;
class QMenu;
class QPushButton;

namespace zz {

class MainSettings;
class RegDatePanel;
class WallpaperArea;

// The main window: the frame of every module window, the start-up sequence,
// the action list and the popup menu.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Replaces the login window (tests log in directly).
    void setLoginHook(std::function<bool()> login) { m_login = std::move(login); }
    // Replaces how a restore ends the program (tests).
    void setEndProgramHook(std::function<void()> end) { m_endProgram = std::move(end); }

    // The start-up of the first show: today's date, the connection file, the
    // login, the shared lookups and the title. False when the program must end.
    bool FormShow();

    // After a successful login: the shared lookups, wallpaper, SMS sender,
    // organisation data, calendars, languages, window title and action list.
    void OpenSessionLookups();

    // Runs an action of the action list (unknown codes do nothing).
    void RunAction(int code);

    void ToggleDebugMode();
    void RefreshLookups();

    WallpaperArea* workArea() const { return m_workArea; }
    MainSettings& mainSettings() const { return *m_settings; }
    QComboBox* actionList() const { return m_actions; }
    QFrame* topPanel() const { return m_topPanel; }
    QMenu* popupMenu() const { return m_popup; }

    // The program that sends the queued SMS, beside this program.
    static QString smsSenderPath();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildTopPanel();
    void buildPopupMenu();
    void registerShellWindows();
    void readMainSettings();
    void loadWallpaper();
    void startSmsSender();
    void loadActionList();
    void updateTitle();
    void applyPanelColour();

    std::function<bool()> m_login;
    std::function<void()> m_endProgram;
    MainSettings* m_settings = nullptr;
    WallpaperArea* m_workArea = nullptr;
    QFrame* m_topPanel = nullptr;
    QComboBox* m_actions = nullptr;
    QMenu* m_popup = nullptr;
    RegDatePanel* m_regDatePanel = nullptr;
};

} // namespace zz
