/*
 * Builds a right-to-left dialog that edits a report template as plain text and shows it filled
 * with data beside the editor. A change of the text starts a short timer; when it fires, the text
 * is parsed, rendered to HTML and put in the preview. The text is held by the editor widget, so
 * rendering, saving and source() all read it from there. Saving does not depend on whether the
 * text renders.
 */
#include "TfrmReportDesigner.h"

#include "ReportDocument.h"
#include "ReportRunner.h"

#include <Prompt.h>
#include <ReportTemplate.h>
#include <SlotGuard.h>

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace zz {

TfrmReportDesigner::TfrmReportDesigner(const QString& source, const QString& path, const ReportData& data,
                                       QWidget* parent)
    : QDialog(parent), m_path(path), m_data(data)
{
    setObjectName(QStringLiteral("TfrmReportDesigner"));
    setWindowTitle(QStringLiteral("طراحی گزارش - ") + QFileInfo(path).fileName());
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);

    // The preview needs only the first rows.
    for (ReportDataSet& set : m_data.dataSets)
        if (set.rows.size() > kPreviewRows)
            set.rows.resize(kPreviewRows);

    m_source = new QPlainTextEdit(this);
    m_source->setObjectName(QStringLiteral("MemoSource"));
    m_source->setLayoutDirection(Qt::LeftToRight);
    m_source->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_source->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Set before textChanged is connected, so filling the editor starts no timer; the refresh at
    // the end of the constructor draws the first preview.
    m_source->setPlainText(source);

    m_preview = new QTextBrowser(this);
    m_preview->setObjectName(QStringLiteral("PreviewPage"));
    m_preview->document()->setDefaultFont(ReportDocument::defaultFont());

    auto* split = new QSplitter(this);
    // The dialog runs right to left, so the splitter needs its own direction to keep the source on
    // the left.
    split->setLayoutDirection(Qt::LeftToRight);
    split->addWidget(m_source);
    split->addWidget(m_preview);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setText(path);

    auto* save = new QPushButton(QStringLiteral("ذخیره"), this);
    save->setObjectName(QStringLiteral("BB_Save"));
    auto* show = new QPushButton(QStringLiteral("پیش نمایش"), this);
    show->setObjectName(QStringLiteral("BB_Preview"));
    auto* close = new QPushButton(QStringLiteral("بستن"), this);
    close->setObjectName(QStringLiteral("BB_Close"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(show);
    buttons->addWidget(m_status, 1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    m_delay = new QTimer(this);
    m_delay->setSingleShot(true);
    m_delay->setInterval(300);
    connect(m_delay, &QTimer::timeout, this, guarded(this, &TfrmReportDesigner::refreshPreview));
    // Each change starts the 300 ms afresh, so a run of quick keystrokes is rendered once, after
    // the last of them.
    connect(m_source, &QPlainTextEdit::textChanged, m_delay, qOverload<>(&QTimer::start));
    connect(save, &QPushButton::clicked, this, guarded(this, &TfrmReportDesigner::Save));
    // The constructor's parameter hides the method source(), hence this->; the method gives the
    // text as edited by now, saved or not.
    connect(show, &QPushButton::clicked, this, guarded([this] {
                ShowReport(ReportTemplate::fromText(this->source()), m_data, kReportPreview);
            }));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    resize(1200, 750);
    refreshPreview();
}

QString TfrmReportDesigner::source() const
{
    return m_source->toPlainText();
}

void TfrmReportDesigner::setSource(const QString& text)
{
    m_source->setPlainText(text);
}

void TfrmReportDesigner::refreshPreview()
{
    const ReportTemplate tmpl = ReportTemplate::fromText(source());
    ReportRenderer renderer(tmpl, m_data);
    // A half-typed template often fails here. The last good page and m_lastHtml stay as they are,
    // and only the status line shows the error.
    if (!renderer.ok()) {
        m_status->setText(renderer.error());
        return;
    }
    m_lastHtml = renderer.header(1, 1) + QStringLiteral("<hr/>") + renderer.body() + QStringLiteral("<hr/>") +
                 renderer.footer(1, 1);
    // setHtml replaces the document and loses the scroll position, so it is read before and put
    // back after. m_lastHtml keeps the HTML from before the mirroring.
    const int position = m_preview->verticalScrollBar()->value();
    m_preview->setHtml(MirrorRightToLeftTables(m_lastHtml));
    m_preview->verticalScrollBar()->setValue(position);
    m_status->setText(m_path);
}

bool TfrmReportDesigner::Save()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed save
    // leaves the old template intact. commit() also reports an earlier failed write.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        Prompt::error(QStringLiteral("Can not write ") + m_path);
        return false;
    }
    file.write(source().toUtf8());
    if (!file.commit()) {
        Prompt::error(QStringLiteral("Can not write ") + m_path);
        return false;
    }
    m_status->setText(QStringLiteral("ذخیره شد: ") + m_path);
    return true;
}

} // namespace zz
