#pragma once

#include <ReportData.h>

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTextBrowser;
class QTimer;

namespace zz {

// The template editor: the template's text beside a live preview of it filled
// with the report's data; saves to the template file.
class TfrmReportDesigner : public QDialog
{
    Q_OBJECT
public:
    TfrmReportDesigner(const QString& source, const QString& path, const ReportData& data,
                       QWidget* parent = nullptr);

    QString source() const;
    void setSource(const QString& text);
    // Saves the text to the template file (creating its folders); false with a message on failure.
    bool Save();
    // Renders the text now (the editor also does it shortly after each change).
    void refreshPreview();
    QString previewHtml() const { return m_lastHtml; }
    QString path() const { return m_path; }

    // The preview shows this many rows of each data set, so that typing stays quick.
    static constexpr int kPreviewRows = 200;

private:
    QString m_path;
    ReportData m_data;
    QPlainTextEdit* m_source = nullptr;
    QTextBrowser* m_preview = nullptr;
    QLabel* m_status = nullptr;
    QTimer* m_delay = nullptr;
    QString m_lastHtml;
};

} // namespace zz
