#pragma once

#include <PersonImport.h>
#include <XlsxReader.h>

#include <QDialog>
#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace zz {

// Reads a workbook and adds its rows as persons, or takes its first column as
// a list of heads' national ids for activating or deactivating whole
// households. Long work shows a progress bar with counts and can be
// cancelled; what was stored before the cancel stays stored.
class TFrmImportExcell : public QDialog
{
    Q_OBJECT
public:
    // openPackageDeactivation opens the deactivation window for the listed
    // households (its "PACHAGE" mode), as a child of the given window.
    explicit TFrmImportExcell(std::function<void(QWidget*)> openPackageDeactivation = {},
                              QWidget* parent = nullptr);

    static const QString kCaption;
    static const QString kNoSheet;

    bool busy() const { return m_busy; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void btnreadExlClick();
    void showSheetHeaders();
    void transferClick();
    void listClick(bool active);
    void showHelp();

    bool haveSheet();
    int selectedSheet() const;
    void clearSheetLists();
    // Shows the progress row and routes the progress of a command to it.
    PersonImportProgressFn startProgress();
    void stopProgress();

    std::function<void(QWidget*)> m_openPackageDeactivation;
    XlsxReader m_reader;

    QPushButton* m_read = nullptr;
    QLabel* m_help = nullptr;
    QListWidget* m_sheets = nullptr;
    QListWidget* m_fields = nullptr;
    QListWidget* m_duplicates = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_sendToo = nullptr;
    QPushButton* m_active = nullptr;
    QPushButton* m_deactive = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_progressText = nullptr;
    QPushButton* m_cancel = nullptr;

    bool m_busy = false;
    bool m_cancelRequested = false;
};

} // namespace zz
