/*
 * Reads the cell texts of an .xlsx workbook row by row straight from the zip archive, without
 * holding a whole sheet in memory. open() checks the first bytes, follows the package
 * relationships to the workbook part and lists the sheets; openSheet() loads the shared strings on
 * first use and moves the XML reader to the rows; readRow() then hands out one row per call. The
 * archive has one open entry at a time, so starting a part ends the one before it. False from
 * readRow() means the end or a failure, told apart by errorText().
 */
#include "XlsxReader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace zz {

namespace {

// Relationship types are long URIs whose front part differs between the variants of the format, so
// they are matched by these endings.
const QString kRelTypeOfficeDocument = QStringLiteral("/officeDocument");
const QString kRelTypeSharedStrings = QStringLiteral("/sharedStrings");

constexpr int kSignificantDigits = 15; // what the spreadsheet program keeps and shows
constexpr int kMaxExponent = 400;      // beyond any double
constexpr int kMaxSheets = 32767;      // far beyond any real workbook
constexpr int kMaxRelationships = 65536;

// A zip entry as a sequential device, so that QXmlStreamReader pulls the
// inflated bytes in small pieces. Reading stops with an error once more than
// the cap has come out, whatever the entry's header claims.
class ZipEntryDevice : public QIODevice
{
public:
    // The entry must already be opened in the zip; the device neither opens nor closes it. It
    // opens itself for reading so that the XML reader can pull from it at once.
    ZipEntryDevice(unzFile zip, qint64 cap) : m_zip(zip), m_cap(cap) { open(QIODevice::ReadOnly); }

    bool isSequential() const override { return true; }
    bool overCap() const { return m_overCap; }
    int zipError() const { return m_zipError; }
    bool finished() const { return m_finished; }

protected:
    // Failures stick: after a zip error or a crossed cap each further call returns -1, and the
    // cause stays readable through zipError() and overCap().
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_overCap || m_zipError != UNZ_OK)
            return -1;
        if (m_finished || maxSize <= 0)
            return 0;
        // The bound of 64 KiB also keeps the conversion to unsigned from cutting off a larger
        // request.
        const unsigned chunk = unsigned(std::min<qint64>(maxSize, 1 << 16));
        const int n = unzReadCurrentFile(m_zip, data, chunk);
        if (n < 0) {
            m_zipError = n;
            return -1;
        }
        // Nothing returned for a non-empty request means that the entry is read to its end;
        // closeEntryChecked() relies on this flag to stop draining.
        if (n == 0)
            m_finished = true;
        m_total += n;
        // Exactly the cap is still accepted: with a cap of 100, byte 100 passes and byte 101
        // fails. The piece that crosses the cap is not handed on.
        if (m_total > m_cap) {
            m_overCap = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    unzFile m_zip;
    qint64 m_cap;
    qint64 m_total = 0;
    int m_zipError = UNZ_OK;
    bool m_overCap = false;
    bool m_finished = false;
};

// "_xHHHH_" stands for the character HHHH in cell text ("_x005F_" for "_").
QString decodeEscapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x"), Qt::CaseInsensitive))
        return text;
    // "_x0041_" gives 4 * 16 + 1 = 65, the letter A. In "_x005F_x0041_" the first seven characters
    // give "_" and the scan goes on at "x0041_", which has no leading underscore left, so the
    // result is the literal text "_x0041_".
    QString out;
    out.reserve(text.size());
    const auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return int(u - u'0');
        if (u >= u'a' && u <= u'f')
            return int(u - u'a' + 10);
        if (u >= u'A' && u <= u'F')
            return int(u - u'A' + 10);
        return -1;
    };
    qsizetype i = 0;
    while (i < text.size()) {
        // An escape takes seven characters, so the one at i + 6 must exist before the pattern is
        // looked at.
        if (i + 6 < text.size() && text.at(i) == QLatin1Char('_') &&
            (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X')) &&
            text.at(i + 6) == QLatin1Char('_')) {
            int value = 0;
            bool ok = true;
            for (int k = 2; k < 6 && ok; ++k) {
                const int h = hex(text.at(i + k));
                ok = h >= 0;
                value = value * 16 + h;
            }
            if (ok) {
                // A NUL has no place in text a database column holds.
                if (value != 0)
                    out += QChar(char16_t(value));
                i += 7;
                continue;
            }
        }
        // After a malformed escape such as "_x00G1_" the underscore alone is copied and the scan
        // moves on by one, so a valid escape that starts further inside is still found.
        out += text.at(i);
        ++i;
    }
    return out;
}

// Resolves a relationship target against the folder of the part that names it.
// Empty when the target climbs out of the archive.
QString resolveTarget(const QString& sourcePart, const QString& target)
{
    // From "xl/workbook.xml" the target "worksheets/sheet1.xml" becomes
    // "xl/worksheets/sheet1.xml", and "/xl/a.xml" becomes "xl/a.xml", since a leading slash means
    // the archive root and entry names carry none. With an empty source part the target counts
    // from the root too.
    QString path = target;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.startsWith(QLatin1Char('/'))) {
        const qsizetype slash = sourcePart.lastIndexOf(QLatin1Char('/'));
        path = (slash >= 0 ? sourcePart.left(slash + 1) : QString()) + path;
    }
    QStringList parts;
    for (const QString& piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            // A ".." with no folder left to drop would leave the archive; readRelationships()
            // skips the empty result.
            if (parts.isEmpty())
                return {};
            parts.removeLast();
            continue;
        }
        parts << piece;
    }
    return parts.join(QLatin1Char('/'));
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty part stands for the package
// itself and gives "_rels/.rels", because a slash position of -1 makes the folder empty.
QString relsPartOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Parses "AB12": column from 0 and row from 1. The letters are required; the
// row is optional (-1 when absent). False when out of range or malformed.
bool parseCellRef(QStringView ref, int maxColumns, qint64 maxRows, int& column, qint64& row)
{
    // For "AB12" the letters give 1, then 1 * 26 + 2 = 28, so the column is 27, and the digits
    // give row 12. The column is stored only on success.
    qsizetype i = 0;
    qint64 col = 0;
    while (i < ref.size()) {
        const char16_t u = ref.at(i).unicode();
        int letter = -1;
        if (u >= u'A' && u <= u'Z')
            letter = u - u'A';
        else if (u >= u'a' && u <= u'z')
            letter = u - u'a';
        if (letter < 0)
            break;
        // A counts as 1 and not 0, so that "A" (1) and "AA" (27) stay different columns.
        col = col * 26 + letter + 1;
        // Checked after each letter, which also keeps a long run of letters from overflowing the
        // sum.
        if (col > maxColumns)
            return false;
        ++i;
    }
    if (col == 0)
        return false;
    row = -1;
    if (i < ref.size()) {
        qint64 r = 0;
        for (; i < ref.size(); ++i) {
            const char16_t u = ref.at(i).unicode();
            if (u < u'0' || u > u'9')
                return false;
            r = r * 10 + (u - u'0');
            if (r > maxRows)
                return false;
        }
        // Rows count from 1, so "A0" is malformed.
        if (r < 1)
            return false;
        row = r;
    }
    column = int(col - 1);
    return true;
}

// Accepts plain ASCII digits from 1 to maxRows, with no sign or blanks. The bound is tested after
// each digit, so a long text cannot overflow.
std::optional<qint64> parseRowNumber(QStringView text, qint64 maxRows)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 r = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        r = r * 10 + (c.unicode() - u'0');
        if (r > maxRows)
            return std::nullopt;
    }
    if (r < 1)
        return std::nullopt;
    return r;
}

// Ignores letter case and what stands before the suffix.
bool relTypeIs(const QString& type, const QString& suffix)
{
    return type.endsWith(suffix, Qt::CaseInsensitive);
}

} // namespace

// Looks at the leading ASCII letters and ignores the rest: "C7" gives 2. Without letters, or from
// column maxColumns on, the result is -1. The row limit of 1 has no effect, as the row digits are
// cut off first.
int xlsxColumnIndex(QStringView cellRef, int maxColumns)
{
    qsizetype letters = 0;
    while (letters < cellRef.size() && cellRef.at(letters).isLetter() && cellRef.at(letters).unicode() < 128)
        ++letters;
    int column = -1;
    qint64 row = -1;
    if (!parseCellRef(cellRef.left(letters), maxColumns, 1, column, row))
        return -1;
    return column;
}

// Works on the digits as text, so no binary rounding comes in. "1.5E3" is held as digits "15" with
// the point after 1 + 3 = 4 of them and comes out as "1500"; "0.30000000000000004" is cut to 15
// digits and comes out as "0.3". Text that is not such a number is returned as it came, blanks
// included.
QString xlsxPlainNumber(QStringView stored)
{
    const QStringView s = stored.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    QString digits;
    qsizetype intDigits = 0;
    while (i < s.size() && isDigit(s.at(i))) {
        digits += s.at(i++);
        // The point itself is not stored in digits, so this count is what remembers its place.
        ++intDigits;
    }
    if (i < s.size() && s.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < s.size() && isDigit(s.at(i)))
            digits += s.at(i++);
    }
    if (digits.isEmpty())
        return stored.toString();
    qint64 exponent = 0;
    if (i < s.size() && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
            expNegative = s.at(i) == QLatin1Char('-');
            ++i;
        }
        if (i >= s.size())
            return stored.toString();
        while (i < s.size() && isDigit(s.at(i))) {
            exponent = exponent * 10 + (s.at(i++).unicode() - u'0');
            // The bound limits the zeros written out below and keeps the sum from overflowing; 400
            // passes and 401 leaves the text unchanged.
            if (exponent > kMaxExponent)
                return stored.toString();
        }
        if (expNegative)
            exponent = -exponent;
    }
    // Characters left over, as in "12abc", mean that this is no number.
    if (i != s.size())
        return stored.toString();

    // digits with the decimal point after `point` of them (may be outside).
    qint64 point = intDigits + exponent;
    // Leading zeros are not significant, and dropping them moves the point: "0.05" has digits
    // "005" and point 1; without two zeros it is "5" with point -1, written as "0.05" again.
    qsizetype lead = 0;
    while (lead < digits.size() && digits.at(lead) == QLatin1Char('0'))
        ++lead;
    digits.remove(0, lead);
    point -= lead;
    // A zero in whatever form loses its sign and decimals: "-0.00" becomes "0".
    if (digits.isEmpty())
        return QStringLiteral("0");

    // Rounds half up by the first dropped digit alone.
    if (digits.size() > kSignificantDigits) {
        const bool up = digits.at(kSignificantDigits) >= QLatin1Char('5');
        digits.truncate(kSignificantDigits);
        if (up) {
            // The carry turns nines into zeros. For 9999999999999996 all 15 kept digits are nines,
            // so a 1 is put in front and the point moves from 16 to 17, which gives 1 followed by
            // 16 zeros.
            qsizetype k = digits.size() - 1;
            while (k >= 0 && digits.at(k) == QLatin1Char('9'))
                digits[k--] = QLatin1Char('0');
            if (k >= 0) {
                digits[k] = QChar(digits.at(k).unicode() + 1);
            } else {
                digits.prepend(QLatin1Char('1'));
                ++point;
            }
        }
    }
    // Zeros dropped here from a whole number come back below through the point: "1500" is held as
    // "15" with point 4. The first digit is not zero, so digits cannot become empty.
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString out;
    if (negative)
        out += QLatin1Char('-');
    // Digits "25" give "0.025" for point -1, "2500" for point 4 and "2.5" for point 1.
    if (point <= 0) {
        out += QStringLiteral("0.") + QString(qsizetype(-point), QLatin1Char('0')) + digits;
    } else if (point >= digits.size()) {
        out += digits + QString(qsizetype(point - digits.size()), QLatin1Char('0'));
    } else {
        out += digits.left(point) + QLatin1Char('.') + digits.mid(point);
    }
    return out;
}

// The state of one open workbook and the reading itself. Its steps return false on failure and
// leave the reason in error.
struct XlsxReader::Impl
{
    // Kept by closeAll(), so limits set before open() hold for the workbooks opened after it.
    XlsxReadLimits limits;
    unzFile zip = nullptr;
    QString path;
    // In bytes; readSharedStrings() derives from it how many strings are believable.
    qint64 fileSize = 0;
    // Holds the first failure since it was last cleared, which open() and openSheet() do.
    QString error;

    struct Sheet
    {
        QString name;
        QString part; // empty when the workbook names no part for it
    };
    // In the order of the workbook part; the position is the index openSheet() takes.
    std::vector<Sheet> sheets;
    QString sharedStringsPart;

    // The shared strings, run together in one pool with their starts: one
    // offset per string instead of one string object each.
    bool sharedLoaded = false;
    // A failed load is kept here because openSheet() clears error, and the next sheet needs the
    // reason again.
    QString sharedError;
    QString sharedPool;
    // String i runs from its start to the start of the next, the last one to the end of the pool:
    // "ab", "" and "c" give the pool "abc" and the starts 0, 2, 2.
    std::vector<quint32> sharedStarts;

    // The sheet being read.
    std::unique_ptr<ZipEntryDevice> device;
    // Points to the device without owning it, so it has to be destroyed before the device.
    std::unique_ptr<QXmlStreamReader> xml;
    QString currentPart;
    QString currentSheet;
    bool inSheetData = false;
    // True whenever there are no rows to read: before a sheet is opened, after its last row and
    // after a failure.
    bool sheetDone = true;
    // Number of the latest row; rows must rise above it, and a row without a number gets the next
    // one.
    qint64 lastRow = 0;
    qint64 dimensionRows = 0; // last row of the sheet's <dimension>, 0 when it names none

    // The first message wins, so a precise cause is not covered by a more general one reported
    // further up. Returning false lets callers fail in one statement.
    bool fail(const QString& text)
    {
        if (error.isEmpty())
            error = text;
        return false;
    }

    // Gives up the current part without looking at its checksum. A device exists just while a zip
    // entry is open, which makes repeated calls harmless and tells whether there is an entry to
    // close. Since sheetDone is set, readRow() returns false from here on.
    void stopEntry()
    {
        xml.reset();
        if (device) {
            device.reset();
            unzCloseCurrentFile(zip);
        }
        sheetDone = true;
        inSheetData = false;
    }

    void closeAll()
    {
        // The entry has to be closed before the archive that holds it. The error text is left
        // alone, so it can still be read after closing.
        stopEntry();
        if (zip) {
            unzClose(zip);
            zip = nullptr;
        }
        sheets.clear();
        sharedStringsPart.clear();
        sharedLoaded = false;
        sharedError.clear();
        sharedPool.clear();
        sharedPool.squeeze();
        sharedStarts.clear();
        // clear() keeps a vector's capacity; this asks for the memory back, as the table can be
        // large.
        sharedStarts.shrink_to_fit();
    }

    // Ignores letter case (the 2). The search moves the archive's current entry, so it is made
    // between parts, while none is open.
    bool hasEntry(const QString& part)
    {
        const QByteArray name = part.toUtf8();
        return unzLocateFile(zip, name.constData(), 2) == UNZ_OK;
    }

    // Opens a part for streaming; the reader and device stay in xml / device.
    bool startEntry(const QString& part, qint64 cap)
    {
        stopEntry();
        const QByteArray name = part.toUtf8();
        if (unzLocateFile(zip, name.constData(), 2) != UNZ_OK)
            return fail(QStringLiteral("The workbook has no part %1").arg(part));
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail(QStringLiteral("The zip entry %1 is damaged").arg(part));
        // Bit 0 of a zip entry's flags marks it as encrypted.
        if (info.flag & 1)
            return fail(QStringLiteral("The workbook is encrypted (part %1)").arg(part));
        // An early refusal by the declared size; the device counts the real bytes as well, since
        // the declaration may be untrue.
        if (info.uncompressed_size > quint64(cap))
            return fail(QStringLiteral("The part %1 is larger than %2 bytes; the file is damaged or not a "
                                       "workbook this program reads")
                            .arg(part)
                            .arg(cap));
        if (unzOpenCurrentFile(zip) != UNZ_OK)
            return fail(QStringLiteral("The zip entry %1 cannot be read (damaged or unsupported compression)")
                            .arg(part));
        // Created only once the entry is open, because stopEntry() takes an existing device as the
        // sign of an entry to close.
        device = std::make_unique<ZipEntryDevice>(zip, cap);
        xml = std::make_unique<QXmlStreamReader>(device.get());
        currentPart = part;
        return true;
    }

    // Turns the state of the current reader into an error text; false always.
    bool xmlFailure()
    {
        // The device is asked first: when it stops delivering, the XML reader sees just a document
        // that ends too soon, and its message would hide the real cause.
        if (device && device->overCap())
            return fail(
                QStringLiteral("The part %1 unpacks to more than the allowed size; the file is damaged "
                               "or hostile")
                    .arg(currentPart));
        if (device && device->zipError() != UNZ_OK)
            return fail(QStringLiteral("The zip entry %1 is damaged (error %2)")
                            .arg(currentPart)
                            .arg(device->zipError()));
        if (xml && xml->hasError())
            return fail(QStringLiteral("Damaged XML in %1 (line %2): %3")
                            .arg(currentPart)
                            .arg(xml->lineNumber())
                            .arg(xml->errorString()));
        return fail(QStringLiteral("Damaged XML in %1").arg(currentPart));
    }

    // Next token with the checks every part gets: no document type
    // declarations (entity tricks), errors reported.
    bool next(QXmlStreamReader::TokenType& token)
    {
        token = xml->readNext();
        if (token == QXmlStreamReader::DTD)
            return fail(
                QStringLiteral("The part %1 carries a document type declaration, which a workbook never "
                               "has")
                    .arg(currentPart));
        // A document that breaks off also arrives here as an invalid token, so a cut-off part is
        // an error and not a short table.
        if (token == QXmlStreamReader::Invalid || xml->hasError())
            return xmlFailure();
        return true;
    }

    // Closes the current part after checking its zip checksum (reading the
    // rest of it first).
    bool closeEntryChecked()
    {
        // The parser goes first, as the device is read directly from here on.
        xml.reset();
        // Drain what the parser did not need so the checksum covers the entry.
        char buffer[4096];
        while (device && !device->finished() && device->read(buffer, sizeof buffer) > 0) {
        }
        // Both states are fetched before the device that holds them is destroyed.
        const bool overCap = device && device->overCap();
        const int zipError = device ? device->zipError() : UNZ_OK;
        device.reset();
        // minizip reports a checksum mismatch on closing, and only for an entry read to its end,
        // hence the draining above. With the device gone, a later stopEntry() does not close the
        // entry again.
        const int closed = unzCloseCurrentFile(zip);
        if (overCap)
            return fail(
                QStringLiteral("The part %1 unpacks to more than the allowed size; the file is damaged "
                               "or hostile")
                    .arg(currentPart));
        if (zipError != UNZ_OK || closed != UNZ_OK)
            return fail(
                QStringLiteral("The zip entry %1 is damaged (checksum or data error)").arg(currentPart));
        return true;
    }

    // A missing attribute reads as empty text, like an empty one.
    QString attribute(const QString& name) const { return xml->attributes().value(name).toString(); }

    // Relationship Id -> (type, resolved target) of a part's .rels; empty when
    // the part has none.
    bool readRelationships(const QString& part, QHash<QString, QPair<QString, QString>>& rels)
    {
        rels.clear();
        const QString relsPart = relsPartOf(part);
        // A part without relationships is valid: the map stays empty and the result is true.
        if (!hasEntry(relsPart))
            return true;
        if (!startEntry(relsPart, limits.maxPartBytes))
            return false;
        QXmlStreamReader::TokenType token;
        while (!xml->atEnd()) {
            if (!next(token))
                return false;
            if (token == QXmlStreamReader::EndDocument)
                break;
            if (token != QXmlStreamReader::StartElement || xml->name() != QLatin1String("Relationship"))
                continue;
            // External targets are links to places outside the archive, so there is no part to
            // resolve.
            if (attribute(QStringLiteral("TargetMode"))
                    .compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
                continue;
            const QString id = attribute(QStringLiteral("Id"));
            // Targets count from the folder of the part itself, not from the "_rels" folder the
            // list lies in.
            const QString target = resolveTarget(part, attribute(QStringLiteral("Target")));
            if (rels.size() >= kMaxRelationships)
                return fail(
                    QStringLiteral("The part %1 lists more relationships than a workbook has; the file "
                                   "is damaged or hostile")
                        .arg(relsPart));
            // Entries without an Id or with a target outside the archive are dropped; a repeated
            // Id replaces the earlier entry.
            if (!id.isEmpty() && !target.isEmpty())
                rels.insert(id, {attribute(QStringLiteral("Type")), target});
        }
        return closeEntryChecked();
    }

    // Goes from the package relationships to the workbook part, then through that part's own
    // relationships to the shared strings and the sheets. Those relationships must be read before
    // the workbook part, since its sheets refer to them by Id.
    bool readWorkbook()
    {
        // The package relationships name the workbook part; xl/workbook.xml
        // is where every writer puts it.
        QHash<QString, QPair<QString, QString>> rels;
        if (!readRelationships(QString(), rels))
            return false;
        QString workbookPart;
        for (auto it = rels.cbegin(); it != rels.cend(); ++it) {
            if (relTypeIs(it.value().first, kRelTypeOfficeDocument))
                workbookPart = it.value().second;
        }
        // The usual name also serves when the relationships name a part that the archive does not
        // hold.
        if (workbookPart.isEmpty() || !hasEntry(workbookPart))
            workbookPart = QStringLiteral("xl/workbook.xml");
        if (!hasEntry(workbookPart))
            return fail(QStringLiteral("The file has no workbook part; it is not an .xlsx workbook"));

        if (!readRelationships(workbookPart, rels))
            return false;
        for (auto it = rels.cbegin(); it != rels.cend(); ++it) {
            if (relTypeIs(it.value().first, kRelTypeSharedStrings))
                sharedStringsPart = it.value().second;
        }

        if (!startEntry(workbookPart, limits.maxPartBytes))
            return false;
        QXmlStreamReader::TokenType token;
        while (!xml->atEnd()) {
            if (!next(token))
                return false;
            if (token == QXmlStreamReader::EndDocument)
                break;
            if (token != QXmlStreamReader::StartElement || xml->name() != QLatin1String("sheet"))
                continue;
            if (sheets.size() >= size_t(kMaxSheets))
                return fail(
                    QStringLiteral("The workbook lists more than %1 sheets; the file is damaged or hostile")
                        .arg(kMaxSheets));
            Sheet sheet;
            sheet.name = attribute(QStringLiteral("name"));
            // The relationship Id is the "id" attribute that carries a namespace; the prefix in
            // front of it is the writer's choice, so it is not compared. An unknown Id leaves the
            // part empty.
            for (const QXmlStreamAttribute& a : xml->attributes()) {
                if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                    sheet.part = rels.value(a.value().toString()).second;
            }
            // A sheet without a part is listed too, so that positions match the workbook;
            // openSheet() is what refuses it.
            sheets.push_back(sheet);
        }
        if (!closeEntryChecked())
            return false;
        if (sheets.empty())
            return fail(QStringLiteral("The workbook holds no sheet"));
        return true;
    }

    // Collects the text of a string item (<si> or <is>): plain <t>, or the
    // <t> of its rich-text runs; phonetic runs (<rPh>) are not part of the text.
    bool readStringItem(const QString& endName, QString& text)
    {
        // Starts with the reader on the item's start element and leaves it on the matching end
        // element, so the caller's loop goes on right behind the item.
        text.clear();
        QXmlStreamReader::TokenType token;
        while (true) {
            if (!next(token))
                return false;
            if (token == QXmlStreamReader::EndDocument)
                return xmlFailure();
            if (token == QXmlStreamReader::EndElement && xml->name() == endName)
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            // Skipped as a whole, because a phonetic run has its own <t>, which would otherwise be
            // added to the text.
            if (xml->name() == QLatin1String("rPh")) {
                xml->skipCurrentElement();
                if (xml->hasError())
                    return xmlFailure();
            } else if (xml->name() == QLatin1String("t")) {
                text += xml->readElementText(QXmlStreamReader::IncludeChildElements);
                if (xml->hasError())
                    return xmlFailure();
                // An escape of seven characters decodes to one, so raw text may rightly be longer
                // than a cell. This looser bound stops the collecting early; the exact one follows
                // after decoding.
                if (text.size() > qsizetype(limits.maxCellChars) * 8)
                    return tooLong();
            }
        }
        text = decodeEscapes(text);
        if (text.size() > limits.maxCellChars)
            return tooLong();
        return true;
    }

    bool tooLong()
    {
        return fail(QStringLiteral("A text in %1 is longer than the %2 characters a cell holds")
                        .arg(currentPart)
                        .arg(limits.maxCellChars));
    }

    // Loads the shared strings once; a failure is remembered, so that no sheet
    // is read with half a table.
    bool loadSharedStrings()
    {
        // Later sheets get the remembered result; a failure is reported again under its first
        // message.
        if (sharedLoaded)
            return sharedError.isEmpty() || fail(sharedError);
        // Set before reading, so that a failed load is not tried again.
        sharedLoaded = true;
        if (readSharedStrings())
            return true;
        // This is the load's own message, because openSheet() cleared error before calling.
        sharedError = error;
        sharedPool.clear();
        sharedPool.squeeze();
        sharedStarts.clear();
        sharedStarts.shrink_to_fit();
        return false;
    }

    bool readSharedStrings()
    {
        if (sharedStringsPart.isEmpty() && hasEntry(QStringLiteral("xl/sharedStrings.xml")))
            sharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
        // A workbook without the table is valid, as its cells may hold numbers or inline texts. A
        // cell that still names a shared string then fails in readCell().
        if (sharedStringsPart.isEmpty() || !hasEntry(sharedStringsPart))
            return true;
        // Empty strings compress to almost nothing, so the count is tied to the file size: a file
        // of 10,000 bytes may hold 10,000 strings and one of 1,000 bytes 4,096, unless the
        // configured limit is lower.
        const qint64 maxCount = std::min(limits.maxSharedStrings, std::max<qint64>(4096, fileSize));
        if (!startEntry(sharedStringsPart, limits.maxSharedStringBytes))
            return false;
        QXmlStreamReader::TokenType token;
        QString item;
        while (!xml->atEnd()) {
            if (!next(token))
                return false;
            if (token == QXmlStreamReader::EndDocument)
                break;
            if (token != QXmlStreamReader::StartElement || xml->name() != QLatin1String("si"))
                continue;
            if (qint64(sharedStarts.size()) >= maxCount)
                return fail(
                    QStringLiteral("The shared-string table holds more strings than a file of this size "
                                   "can; the file is damaged or hostile"));
            if (!readStringItem(QStringLiteral("si"), item))
                return false;
            // Starts are stored in 32 bits, so the pool must not grow beyond what they can
            // address.
            if (sharedPool.size() + item.size() > qsizetype(std::numeric_limits<quint32>::max()))
                return fail(QStringLiteral("The shared-string table is too large"));
            // The start is the pool's length before the text is added; the two steps cannot change
            // places.
            sharedStarts.push_back(quint32(sharedPool.size()));
            sharedPool += item;
        }
        return closeEntryChecked();
    }

    // The index must lie within the table; readCell() checks it before calling.
    QString sharedString(qint64 index) const
    {
        const qsizetype start = sharedStarts[size_t(index)];
        const qsizetype end = size_t(index) + 1 < sharedStarts.size()
                                  ? qsizetype(sharedStarts[size_t(index) + 1])
                                  : sharedPool.size();
        return sharedPool.mid(start, end - start);
    }

    bool openSheet(int index)
    {
        // Ends the previous sheet and clears its error, so a failure in one sheet does not keep
        // another from being read.
        stopEntry();
        error.clear();
        if (!zip)
            return fail(QStringLiteral("No workbook is open"));
        if (index < 0 || index >= int(sheets.size()))
            return fail(QStringLiteral("The workbook has no sheet number %1").arg(index + 1));
        const Sheet& sheet = sheets[size_t(index)];
        if (sheet.part.isEmpty() || !hasEntry(sheet.part))
            return fail(QStringLiteral("The sheet \"%1\" is missing from the file").arg(sheet.name));
        // Must come before the sheet's part is started, because the table is streamed through the
        // same reader and device.
        if (!loadSharedStrings())
            return false;
        if (!startEntry(sheet.part, limits.maxSheetBytes))
            return false;
        currentSheet = sheet.name;
        // Set after startEntry(), which marks the sheet as done while ending the previous part.
        sheetDone = false;
        inSheetData = false;
        lastRow = 0;
        dimensionRows = 0;
        return readSheetPrologue();
    }

    // Reads what comes before the rows: the used range in <dimension ref="A1:R100"> gives the
    // row count a progress display needs before the rows are read.
    bool readSheetPrologue()
    {
        QXmlStreamReader::TokenType token;
        while (true) {
            if (!next(token)) {
                stopEntry();
                return false;
            }
            if (token == QXmlStreamReader::EndDocument) {
                // No rows at all: an empty sheet, once the entry proves whole.
                sheetDone = true;
                return closeEntryChecked();
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            // The reader is left on the start of the row data, so readRow() goes on with the first
            // row.
            if (xml->name() == QLatin1String("sheetData")) {
                inSheetData = true;
                return true;
            }
            if (xml->name() == QLatin1String("dimension")) {
                const QString ref = attribute(QStringLiteral("ref"));
                // "A1:R100" leaves "R100" and so 100 rows. Without a colon the search gives -1 and
                // the whole reference is taken.
                const QString last = ref.mid(ref.lastIndexOf(QLatin1Char(':')) + 1);
                int column = 0;
                qint64 row = -1;
                // An unreadable range is no error, as the count is a hint and does not limit the
                // rows read.
                if (parseCellRef(last, limits.maxColumns, limits.maxRows, column, row) && row > 0)
                    dimensionRows = row;
            }
        }
    }

    // readRow() sets lastRow before it reads the cells, so the message names the row being read.
    bool cellError(const QString& what)
    {
        return fail(QStringLiteral("Sheet \"%1\", row %2: %3").arg(currentSheet).arg(lastRow).arg(what));
    }

    // Reads one <c> (the reader stands on its start) into the row.
    bool readCell(XlsxRow& row, int& lastColumn)
    {
        // Copied before reading on, since the reader offers the attributes of the current element
        // only.
        const QXmlStreamAttributes attributes = xml->attributes();
        const QString ref = attributes.value(QLatin1String("r")).toString();
        const QString type = attributes.value(QLatin1String("t")).toString();
        // A cell without a reference stands right after the one before it.
        int column = lastColumn + 1;
        if (!ref.isEmpty()) {
            qint64 refRow = -1;
            // The row in the reference is checked for form and range only; the cell goes into the
            // row that contains it.
            if (!parseCellRef(ref, limits.maxColumns, limits.maxRows, column, refRow))
                return cellError(QStringLiteral("the cell reference \"%1\" is outside the sheet or malformed")
                                     .arg(ref.left(40)));
        } else if (column >= limits.maxColumns) {
            return cellError(QStringLiteral("more than %1 columns").arg(limits.maxColumns));
        }
        lastColumn = column;

        QString value;
        QString inlineText;
        bool hasInline = false;
        QXmlStreamReader::TokenType token;
        while (true) {
            if (!next(token))
                return false;
            if (token == QXmlStreamReader::EndDocument)
                return xmlFailure();
            if (token == QXmlStreamReader::EndElement && xml->name() == QLatin1String("c"))
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (xml->name() == QLatin1String("v")) {
                value = xml->readElementText(QXmlStreamReader::SkipChildElements);
                if (xml->hasError())
                    return xmlFailure();
                if (value.size() > limits.maxCellChars)
                    return tooLong();
            } else if (xml->name() == QLatin1String("is")) {
                if (!readStringItem(QStringLiteral("is"), inlineText))
                    return false;
                hasInline = true;
            } else {
                // Formulas are not evaluated: the text comes from the result stored in <v>.
                xml->skipCurrentElement(); // formula, extensions
                if (xml->hasError())
                    return xmlFailure();
            }
        }

        QString text;
        bool number = false;
        if (type == QLatin1String("s")) {
            if (value.trimmed().isEmpty()) {
                text.clear();
            } else {
                bool ok = false;
                const qint64 index = value.trimmed().toLongLong(&ok);
                // Indexes count from 0, so a table of 3 strings allows 0 to 2.
                if (!ok || index < 0 || index >= qint64(sharedStarts.size()))
                    return cellError(QStringLiteral("cell %1 names shared string %2, but the table has %3")
                                         .arg(ref, value.left(20))
                                         .arg(sharedStarts.size()));
                text = sharedString(index);
            }
        } else if (type == QLatin1String("inlineStr")) {
            // Inline text belongs in <is>; the plain value stands in when the cell has none.
            text = hasInline ? inlineText : decodeEscapes(value);
        } else if (type == QLatin1String("str")) {
            text = decodeEscapes(value);
        } else if (type == QLatin1String("b")) {
            // A blank value stays empty, "0" is FALSE and other values count as TRUE.
            const QString v = value.trimmed();
            text = v.isEmpty() ? QString()
                               : (v == QLatin1String("0") ? QStringLiteral("FALSE") : QStringLiteral("TRUE"));
        } else if (type == QLatin1String("e") || type == QLatin1String("d")) {
            // Error codes such as "#N/A" and ISO dates are passed on as stored.
            text = value.trimmed();
        } else {
            // Covers "n" and cells without a type. Styles are not read, so a date stored as a
            // number comes out as its serial number.
            text = value.trimmed().isEmpty() ? QString() : xlsxPlainNumber(value);
            number = !text.isEmpty();
        }

        // Columns that were skipped are filled with empty text: cells in A and D give four
        // entries, with B and C empty. Texts and number flags keep the same length. If a column
        // comes twice, the later cell replaces the earlier one.
        if (row.cells.size() <= column) {
            row.cells.resize(column + 1);
            row.numbers.resize(column + 1);
        }
        row.cells[column] = text;
        row.numbers[column] = number;
        return true;
    }

    bool readRow(XlsxRow& row)
    {
        // Emptied first, so nothing of the previous row is left when the sheet has ended.
        row.number = 0;
        row.cells.clear();
        row.numbers.clear();
        if (sheetDone || !xml)
            return false;
        QXmlStreamReader::TokenType token;
        while (true) {
            if (!next(token)) {
                stopEntry();
                return false;
            }
            if (token == QXmlStreamReader::EndDocument) {
                stopEntry();
                return false;
            }
            if (token == QXmlStreamReader::EndElement && xml->name() == QLatin1String("sheetData")) {
                // The rest of the part is read only to check the entry's
                // checksum, so that damaged data is not taken for rows.
                sheetDone = true;
                inSheetData = false;
                // The result is not needed here: a checksum failure lands in error, so the caller
                // must look at errorText() after the last row even though the rows were already
                // handed out.
                closeEntryChecked();
                return false;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (xml->name() == QLatin1String("sheetData")) {
                inSheetData = true;
                continue;
            }
            if (!inSheetData || xml->name() != QLatin1String("row"))
                continue;

            const QString r = attribute(QStringLiteral("r"));
            qint64 number = lastRow + 1;
            if (!r.isEmpty()) {
                const auto parsed = parseRowNumber(r, limits.maxRows);
                if (!parsed)
                    return failRow(
                        QStringLiteral("Sheet \"%1\": the row number \"%2\" is outside the sheet or "
                                       "malformed")
                            .arg(currentSheet, r.left(40)));
                number = *parsed;
            }
            // Needed for rows without a number of their own, whose counted number has not been
            // checked yet.
            if (number > limits.maxRows)
                return failRow(QStringLiteral("Sheet \"%1\" has more than %2 rows")
                                   .arg(currentSheet)
                                   .arg(limits.maxRows));
            // Numbers must rise but may leave gaps: after row 1, row 5 is accepted and a second
            // row 1 is not. Missing rows are not handed out, so callers go by row.number.
            if (number <= lastRow)
                return failRow(
                    QStringLiteral("Sheet \"%1\": row %2 comes after row %3; the rows are out of order")
                        .arg(currentSheet)
                        .arg(number)
                        .arg(lastRow));
            lastRow = number;
            row.number = number;

            // Puts a first cell without a reference into column 0.
            int lastColumn = -1;
            while (true) {
                if (!next(token)) {
                    stopEntry();
                    return false;
                }
                if (token == QXmlStreamReader::EndDocument)
                    return failXml();
                if (token == QXmlStreamReader::EndElement && xml->name() == QLatin1String("row"))
                    return true;
                if (token != QXmlStreamReader::StartElement)
                    continue;
                if (xml->name() == QLatin1String("c")) {
                    if (!readCell(row, lastColumn)) {
                        stopEntry();
                        row.cells.clear();
                        return false;
                    }
                } else {
                    xml->skipCurrentElement();
                    if (xml->hasError())
                        return failXml();
                }
            }
        }
    }

    bool failXml()
    {
        // The message is built from the reader and the device, so it must be made before
        // stopEntry() destroys them.
        xmlFailure();
        stopEntry();
        return false;
    }

    // Ends the sheet along with the failure, so that later calls do not go on behind the bad row.
    bool failRow(const QString& text)
    {
        fail(text);
        stopEntry();
        return false;
    }
};

XlsxReader::XlsxReader() : d(std::make_unique<Impl>()) {}

XlsxReader::~XlsxReader()
{
    // The zip handle is a plain C handle that would not close itself.
    d->closeAll();
}

void XlsxReader::setLimits(const XlsxReadLimits& limits)
{
    // Size caps are handed over when a part is started, so a part already being read keeps its
    // cap.
    d->limits = limits;
}

const XlsxReadLimits& XlsxReader::limits() const
{
    return d->limits;
}

bool XlsxReader::open(const QString& path)
{
    // The previous workbook is given up even if the new file turns out to be unreadable.
    close();
    d->error.clear();
    d->path = path;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return d->fail(QStringLiteral("The file %1 does not exist").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return d->fail(QStringLiteral("The file %1 cannot be opened: %2").arg(path, file.errorString()));
    const QByteArray magic = file.read(4);
    file.close();
    // Told apart from other files to give the user a message that says what to do.
    if (magic == QByteArrayLiteral("\xD0\xCF\x11\xE0"))
        return d->fail(
            QStringLiteral("The file %1 is an old binary .xls workbook, not a zip archive; only "
                           ".xlsx workbooks are read. Save it as an .xlsx workbook and read it again")
                .arg(path));
    // The second signature is that of an archive without entries; it passes here and is left to
    // the steps below.
    if (magic != QByteArrayLiteral("PK\x03\x04") && magic != QByteArrayLiteral("PK\x05\x06"))
        return d->fail(
            QStringLiteral("The file %1 is not an .xlsx workbook (it is not a zip archive)").arg(path));
    d->fileSize = info.size();
    const QByteArray name = QFile::encodeName(path);
    d->zip = unzOpen64(name.constData());
    if (!d->zip)
        return d->fail(
            QStringLiteral("The file %1 is a damaged zip archive (truncated or incomplete)").arg(path));
    // A workbook whose sheets cannot be listed is closed again, so isOpen() gives false after a
    // failed open().
    if (!d->readWorkbook()) {
        const QString why = d->error;
        d->closeAll();
        d->error = why;
        return false;
    }
    return true;
}

void XlsxReader::close()
{
    // The last error text survives closing.
    d->closeAll();
}

bool XlsxReader::isOpen() const
{
    return d->zip != nullptr;
}

QString XlsxReader::errorText() const
{
    return d->error;
}

QStringList XlsxReader::sheetNames() const
{
    // Positions in the list are the indexes openSheet() takes.
    QStringList names;
    for (const auto& sheet : d->sheets)
        names << sheet.name;
    return names;
}

int XlsxReader::sheetIndex(const QString& name) const
{
    // The comparison is exact, letter case included, and the first match counts. The -1 for an
    // unknown name is refused by openSheet() with an error.
    for (size_t i = 0; i < d->sheets.size(); ++i) {
        if (d->sheets[i].name == name)
            return int(i);
    }
    return -1;
}

bool XlsxReader::openSheet(int index)
{
    return d->openSheet(index);
}

bool XlsxReader::readRow(XlsxRow& row)
{
    return d->readRow(row);
}

qint64 XlsxReader::sheetRowsHint() const
{
    // 0 means unknown. The value comes from the file and may differ from the rows really present.
    return d->dimensionRows;
}

QString XlsxReader::currentSheetName() const
{
    return d->currentSheet;
}

bool XlsxReader::forEachRow(int sheetIndex, const std::function<bool(const XlsxRow&)>& onRow)
{
    // Gives false for a failure only; a callback that stops early is a normal end.
    if (!openSheet(sheetIndex))
        return false;
    // One row object is reused for the whole sheet, so the callback must copy what it wants to
    // keep.
    XlsxRow row;
    while (readRow(row)) {
        if (!onRow(row)) {
            // The rest of the sheet is neither read nor checked against its checksum.
            d->stopEntry();
            return true;
        }
    }
    // openSheet() cleared the error, so an empty text means that the sheet was read to its end.
    return d->error.isEmpty();
}

} // namespace zz
