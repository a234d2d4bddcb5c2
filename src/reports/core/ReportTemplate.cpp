/*
 * Turns template text and report data into the HTML of a printed report. The text is split into
 * header, body and footer; the renderer builds one tree of summary tags, renders the body once
 * from a copy with the data rows added, and renders header and footer from the summary for the
 * page asked for. Two helpers rework finished HTML for layout: one reverses the cells of
 * right-to-left tables, the other cuts a body around its longest table. Mustache faults are kept
 * as an error text, not thrown.
 */
#include "ReportTemplate.h"

#include <Money.h>
#include <SessionState.h>

#include <QFile>
#include <QRegularExpression>

#include <kainjow/mustache.hpp>

namespace zz {

namespace mst = kainjow::mustache;

namespace {

std::string u8(const QString& s)
{
    return s.toStdString();
}

// The sum of a numeric field over the rows, grouped as amounts are shown.
QString sumOf(const ReportDataSet& set, int column)
{
    Money total;
    for (const QStringList& row : set.rows) {
        // Grouping commas are taken out first, so "1,250" reaches the parser as 1250. Text that
        // does not parse adds nothing to the sum. at() needs every row to have this column.
        QString text = row.at(column);
        text.remove(QLatin1Char(','));
        if (const auto m = Money::parse(text))
            total = total + *m;
    }
    return total.format();
}

// Tags every part of a template may use: texts, session values, counts and sums.
mst::data summaryData(const ReportData& data)
{
    mst::data d{mst::data::type::object};
    const SessionState& s = session();
    d.set("OrgTitle", u8(s.OrgTitle));
    d.set("ReportTitle", u8(s.ReportTitle));
    d.set("TodayDate", u8(s.TodayDate));
    d.set("UserName", u8(s.UserName));
    // set() replaces an existing key, so a text named like a session value, such as ReportTitle,
    // wins over it.
    for (auto it = data.texts.cbegin(); it != data.texts.cend(); ++it)
        d.set(u8(it.key()), u8(it.value()));
    for (const ReportDataSet& set : data.dataSets) {
        d.set(u8(set.name + QStringLiteral("_count")), u8(QString::number(set.rows.size())));
        mst::data sums{mst::data::type::object};
        mst::data fields{mst::data::type::list};
        for (int c = 0; c < set.fields.size(); ++c) {
            // value() gives a default past the end of a list: a column without a numeric flag gets
            // no sum, one without a caption an empty caption.
            if (set.numeric.value(c))
                sums.set(u8(set.fields.at(c)), u8(sumOf(set, c)));
            mst::data f{mst::data::type::object};
            f.set("name", u8(set.fields.at(c)));
            f.set("caption", u8(set.captions.value(c)));
            fields.push_back(f);
        }
        // The sums are an object of their own so that a dotted tag like DB_All_sum.m_price finds
        // them by field name.
        d.set(u8(set.name + QStringLiteral("_sum")), sums);
        d.set(u8(set.name + QStringLiteral("_fields")), fields);
    }
    return d;
}

// Adds the rows as a list under the set's name, so a section of that name repeats once per row and
// an empty set prints nothing. With withCells each text is stored a second time, in column order,
// for _cells.
void addRows(mst::data& d, const ReportDataSet& set, bool withCells)
{
    mst::data rows{mst::data::type::list};
    std::vector<std::string> names;
    for (const QString& f : set.fields)
        names.push_back(u8(f));
    int number = 0;
    for (const QStringList& row : set.rows) {
        mst::data r{mst::data::type::object};
        mst::data cells{mst::data::type::list};
        // Stops at the shorter of the two: cells past the last field are dropped, and a short row
        // leaves its last fields unset.
        for (int c = 0; c < row.size() && c < int(names.size()); ++c) {
            const std::string text = u8(row.at(c));
            r.set(names[c], text);
            if (withCells)
                cells.push_back(mst::data(text));
        }
        // Set after the fields, so _row is the number, from 1, even if a field has that name.
        r.set("_row", u8(QString::number(++number)));
        if (withCells)
            r.set("_cells", cells);
        rows.push_back(r);
    }
    d.set(u8(set.name), rows);
}

} // namespace

// Cuts the text at its part marks. If the header mark ends at offset 18 and the body mark spans 19
// to 35, the header is the one character at 18 and the body starts at 35. Text before the first
// mark goes to no part, as start is still -1 there.
ReportTemplate ReportTemplate::fromText(const QString& text)
{
    ReportTemplate t;
    t.m_source = text;
    static const QRegularExpression orientation(QStringLiteral("<!--\\s*zz:orientation\\s+(\\w+)\\s*-->"));
    const QRegularExpressionMatch o = orientation.match(text);
    t.m_landscape =
        o.hasMatch() && o.captured(1).compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0;

    static const QRegularExpression mark(QStringLiteral("<!--\\s*zz:(header|body|footer)\\s*-->"));
    QRegularExpressionMatchIterator it = mark.globalMatch(text);
    if (!it.hasNext()) {
        t.m_body = text;
        return t;
    }
    QString current;
    qsizetype start = -1;
    // Appends, so a part marked more than once is made of all its pieces in text order.
    auto store = [&t](const QString& part, const QString& piece) {
        if (part == QLatin1String("header"))
            t.m_header += piece;
        else if (part == QLatin1String("footer"))
            t.m_footer += piece;
        else
            t.m_body += piece;
    };
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (start >= 0)
            store(current, text.mid(start, m.capturedStart() - start));
        current = m.captured(1);
        start = m.capturedEnd();
    }
    store(current, text.mid(start));
    return t;
}

bool ReportTemplate::load(const QString& path, ReportTemplate* out, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    *out = fromText(QString::fromUtf8(file.readAll()));
    return true;
}

QString MirrorRightToLeftTables(const QString& html)
{
    // The tables are found by a scan, not by one pattern over the whole
    // table: a pattern that spans a table of a few thousand rows runs out of
    // the expression engine's stack and silently matches nothing.
    static const QRegularExpression tableTag(QStringLiteral("<table\\b[^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rtl(QStringLiteral("\\bdir\\s*=\\s*\"?rtl\"?"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tableStart(QStringLiteral("<table\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression row(QStringLiteral("(<tr\\b[^>]*>)(.*?)(</tr>)"),
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(QStringLiteral("<(td|th)\\b[^>]*>.*?</\\1>"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    QString out;
    out.reserve(html.size());
    // Everything before last is already in out; from is where the search for the next table goes
    // on.
    qsizetype last = 0;
    qsizetype from = 0;
    while (true) {
        const QRegularExpressionMatch open = tableTag.match(html, from);
        if (!open.hasMatch())
            break;
        // Moved past the start tag before the tests, so that each continue below makes progress.
        from = open.capturedEnd();
        // Only a right-to-left table with no table inside it (an inner table is mirrored on its own).
        if (!open.captured().contains(rtl))
            continue;
        const qsizetype close = html.indexOf(QLatin1String("</table>"), from, Qt::CaseInsensitive);
        if (close < 0)
            break;
        // The first closing tag after an outer table's start belongs to the inner one, so the
        // outer table is skipped; the search goes on behind its start tag and meets the inner
        // table next.
        const QRegularExpressionMatch inner = tableStart.match(html, from);
        if (inner.hasMatch() && inner.capturedStart() < close)
            continue;
        out += QStringView(html).mid(last, from - last);
        const QString content = html.mid(from, close - from);
        qsizetype innerLast = 0;
        QRegularExpressionMatchIterator rows = row.globalMatch(content);
        while (rows.hasNext()) {
            const QRegularExpressionMatch r = rows.next();
            out += QStringView(content).mid(innerLast, r.capturedStart(2) - innerLast);
            QStringList cells;
            // Prepending reverses the order: cells a, b, c are written as c, b, a. Whatever stands
            // between the cells, such as line breaks, is dropped.
            QRegularExpressionMatchIterator cs = cell.globalMatch(r.captured(2));
            while (cs.hasNext())
                cells.prepend(cs.next().captured(0));
            out += cells.join(QString());
            innerLast = r.capturedEnd(2);
        }
        out += QStringView(content).mid(innerLast);
        // The closing tag is not copied yet; it goes out with the next stretch or with the tail
        // after the loop.
        last = close;
        from = close;
    }
    out += QStringView(html).mid(last);
    return out;
}

QString BareReportTemplate(const QString& dataSetName, bool landscape)
{
    const QString n = dataSetName;
    QString t;
    // Stands before the first part mark, where fromText reads it but puts it in no part.
    if (landscape)
        t += QStringLiteral("<!-- zz:orientation landscape -->\n");
    // arg() puts the name in place of each %1; the % of the table width is left alone because no
    // digit follows it. The row number is a column in front of the fields, so header and data rows
    // both have one cell more than the set has fields.
    t += QStringLiteral(
             "<!-- zz:header -->\n"
             "<table width=\"100%\" dir=\"rtl\"><tr><td align=\"right\">{{OrgTitle}}</td>"
             "<td align=\"left\">{{TodayDate}}</td></tr></table>\n"
             "<!-- zz:body -->\n"
             "<html><body dir=\"rtl\">\n"
             "<p align=\"center\" style=\"font-size:13pt; font-weight:bold\">{{Mem_Title}}</p>\n"
             "<table dir=\"rtl\" width=\"100%\" border=\"0\" cellspacing=\"1\" cellpadding=\"3\" "
             "bgcolor=\"#777777\">\n"
             "<thead><tr bgcolor=\"#dde4ee\"><th>رديف</th>{{#%1_fields}}<th>{{caption}}</th>{{/%1_fields}}"
             "</tr></thead>\n"
             "{{#%1}}<tr bgcolor=\"#ffffff\"><td "
             "align=\"center\">{{_row}}</td>{{#_cells}}<td>{{.}}</td>{{/_cells}}</tr>\n"
             "{{/%1}}</table>\n"
             "<p>تعداد كل: {{%1_count}}</p>\n"
             "</body></html>\n"
             "<!-- zz:footer -->\n"
             "<p align=\"center\">صفحه {{page}} از {{pages}}</p>\n")
             .arg(n);
    return t;
}

// Walks once through the table tags, counting nesting in depth. Offsets are gathered in current,
// which replaces best at the table's closing tag if it has more rows; the text is cut only at the
// end. What lies between the end of one row and the start of the next, such as body tags, is not
// kept.
TableSlices SliceLongestTable(const QString& html)
{
    // Only the tags that shape tables are looked at; a row ends at its
    // "</tr>", or where the next row, the header's end or the table's end
    // begins (HTML lets "</tr>" out).
    static const QRegularExpression tag(QStringLiteral("<(/?)(table|thead|tbody|tfoot|tr)\\b[^>]*>"),
                                        QRegularExpression::CaseInsensitiveOption);
    struct Table
    {
        qsizetype start = 0, openEnd = 0, closeStart = 0, end = 0;
        qsizetype headStart = -1, headEnd = -1;
        QList<std::pair<qsizetype, qsizetype>> rows;
    };
    Table best;
    Table current;
    int depth = 0;
    bool inHead = false;
    qsizetype rowStart = -1;
    // Closes the open row at the given offset, or does nothing when none is open. Header rows are
    // not recorded, since head carries them into every slice.
    auto endRow = [&](qsizetype at) {
        if (rowStart >= 0 && !inHead)
            current.rows.append({rowStart, at});
        rowStart = -1;
    };
    QRegularExpressionMatchIterator it = tag.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const bool closing = !m.capturedView(1).isEmpty();
        const QString name = m.captured(2).toLower();
        if (name == QLatin1String("table")) {
            if (!closing) {
                // Only a top-level table starts afresh; a nested one just raises depth, and its
                // rows stay part of the outer row's text.
                if (depth++ == 0) {
                    current = Table();
                    current.start = m.capturedStart();
                    current.openEnd = m.capturedEnd();
                    inHead = false;
                    rowStart = -1;
                }
            } else if (depth > 0 && --depth == 0) {
                endRow(m.capturedStart());
                current.closeStart = m.capturedStart();
                current.end = m.capturedEnd();
                // Strictly more, so the first of two equally long tables is kept and a table
                // without rows is not chosen.
                if (current.rows.size() > best.rows.size())
                    best = current;
            }
            continue;
        }
        if (depth != 1)
            continue;
        if (name == QLatin1String("tr")) {
            if (!closing) {
                // A new row ends one still open: if rows start at 0 and 5 and only the second is
                // closed, at 15, they become 0 to 5 and 5 to 15.
                endRow(m.capturedStart());
                rowStart = m.capturedStart();
            } else {
                endRow(m.capturedEnd());
            }
        } else if (name == QLatin1String("thead")) {
            // Must run before inHead changes: an open body row is still recorded at the start tag,
            // and an open header row is still left out at the closing tag.
            endRow(m.capturedStart());
            if (!closing) {
                inHead = true;
                current.headStart = m.capturedStart();
            } else if (inHead) {
                inHead = false;
                current.headEnd = m.capturedEnd();
            }
        } else {
            endRow(m.capturedStart()); // tbody, tfoot: their rows are ordinary rows
        }
    }
    TableSlices out;
    if (best.rows.isEmpty())
        return out;
    out.before = html.left(best.start);
    out.open = html.mid(best.start, best.openEnd - best.start);
    if (best.headStart >= 0 && best.headEnd > best.headStart)
        out.head = html.mid(best.headStart, best.headEnd - best.headStart);
    out.rows.reserve(best.rows.size());
    for (const auto& [from, to] : best.rows)
        out.rows << html.mid(from, to - from);
    out.close = html.mid(best.closeStart, best.end - best.closeStart);
    out.after = html.mid(best.end);
    return out;
}

QString TableSlices::slice(int first, int end) const
{
    // Bounds outside the table are pulled in: with 400 rows, slice(300, 500) gives rows 300 to 399
    // and, as it reaches the end, the text after the table.
    first = qBound(0, first, int(rows.size()));
    end = qBound(first, end, int(rows.size()));
    QString html;
    if (first == 0)
        html += before;
    html += open;
    html += head;
    for (int r = first; r < end; ++r)
        html += rows.at(r);
    html += close;
    if (end == rows.size())
        html += after;
    return html;
}

struct ReportRenderer::Pages
{
    mst::data summary;
};

ReportRenderer::ReportRenderer(const ReportTemplate& tmpl, const ReportData& data)
    : m_tmpl(tmpl), m_pages(std::make_unique<Pages>())
{
    m_pages->summary = summaryData(data);
    // The rows go into a copy, so the tree kept for the header and footer holds counts, sums and
    // titles but no rows.
    mst::data body = m_pages->summary;
    const bool withCells = tmpl.bodyPart().contains(QLatin1String("_cells"));
    for (const ReportDataSet& set : data.dataSets)
        addRows(body, set, withCells);
    mst::mustache m(u8(tmpl.bodyPart()));
    if (!m.is_valid()) {
        m_error = QString::fromStdString(m.error_message());
        return;
    }
    m_bodyHtml = QString::fromStdString(m.render(body));
    // Check the header and footer once so that a fault shows before printing.
    renderPart(tmpl.headerPart(), 1, 1);
    renderPart(tmpl.footerPart(), 1, 1);
}

// Has to stand where Pages is complete, as the unique_ptr deletes it here.
ReportRenderer::~ReportRenderer() = default;

// Parses the part anew on each call. It is const yet records a fault in the mutable m_error, which
// is how the constructor's trial calls make ok() false.
QString ReportRenderer::renderPart(const QString& part, int page, int pages) const
{
    if (part.trimmed().isEmpty())
        return {};
    mst::data d = m_pages->summary;
    d.set("page", u8(QString::number(page)));
    d.set("pages", u8(QString::number(pages)));
    mst::mustache m(u8(part));
    if (!m.is_valid()) {
        m_error = QString::fromStdString(m.error_message());
        return {};
    }
    return QString::fromStdString(m.render(d));
}

// Pages count from 1. ReportDocument compares the results for (1, 1) and (1, 2) to learn whether
// the text shows the page count, so only the arguments may change the result between calls.
QString ReportRenderer::header(int page, int pages) const
{
    return renderPart(m_tmpl.headerPart(), page, pages);
}

QString ReportRenderer::footer(int page, int pages) const
{
    return renderPart(m_tmpl.footerPart(), page, pages);
}

} // namespace zz
