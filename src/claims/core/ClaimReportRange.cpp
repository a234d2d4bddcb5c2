/*
 * Turns the typed dates, document numbers and type of a report into SQL conditions, bound values
 * and printed labels. Each condition is added together with its values, so params follow the order
 * of the placeholders in sql. A filled-in number or type that fails to parse replaces all that was
 * built with an error alone.
 */
#include "ClaimReportRange.h"

#include "ClaimTexts.h"

#include <PersianInput.h>
#include <WholeNumber.h>

#include <limits>

namespace zz {

ReportRange BuildReportRange(const QString& dateFrom, const QString& dateTo, const QString& numFrom,
                             const QString& numTo, const QString& codeType, bool withType)
{
    ReportRange r;
    const QString df = PersianInput::digits(dateFrom.trimmed());
    const QString dt = PersianInput::digits(dateTo.trimmed());
    if (!df.isEmpty() && !dt.isEmpty()) {
        r.sql += QStringLiteral(" AND s.sdate BETWEEN ? AND ?");
        r.params << df << dt;
        r.dateLabel = QStringLiteral("  تاریخ از : ") + df + QStringLiteral(" تا  ") + dt;
    } else if (!df.isEmpty() || !dt.isEmpty()) {
        const QString one = df.isEmpty() ? dt : df;
        r.sql += QStringLiteral(" AND s.sdate = ?");
        r.params << one;
        r.dateLabel = QStringLiteral(" تاریخ  : ") + one;
    }
    const QString nfText = numFrom.trimmed();
    const QString ntText = numTo.trimmed();
    const auto nf =
        parseWholeNumber(nfText, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    const auto nt =
        parseWholeNumber(ntText, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // A blank field also yields no number, so the text is tested to tell blank from wrong. From
    // "12" and to "x" put "x" in the message; if both are wrong, the from text is named.
    if ((!nfText.isEmpty() && !nf) || (!ntText.isEmpty() && !nt)) {
        r = ReportRange{};
        r.error = ClaimTexts::kNotANumber + (!nfText.isEmpty() && !nf ? nfText : ntText);
        return r;
    }
    // From 5 and to 9 select 5 to 9, both included; 5 alone selects just 5, not 5 and above.
    if (nf && nt) {
        r.sql += QStringLiteral(" AND s.num_doc BETWEEN ? AND ?");
        r.params << *nf << *nt;
        r.numberLabel = QStringLiteral(" شماره سند از   : ") + QString::number(*nf) +
                        QStringLiteral(" تا : ") + QString::number(*nt);
    } else if (nf || nt) {
        // Tests whether a number was given, not its value, so 0 is a valid document number.
        const qint64 one = nf ? *nf : *nt;
        r.sql += QStringLiteral(" AND s.num_doc = ?");
        r.params << one;
        r.numberLabel = QStringLiteral(" شماره سند  : ") + QString::number(one);
    }
    if (withType && !codeType.trimmed().isEmpty()) {
        const auto type =
            parseWholeNumber(codeType, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        if (!type) {
            r = ReportRange{};
            r.error = ClaimTexts::kTypeNotANumber;
            return r;
        }
        r.sql += QStringLiteral(" AND s.code_type = ?");
        r.params << *type;
    }
    return r;
}

} // namespace zz
