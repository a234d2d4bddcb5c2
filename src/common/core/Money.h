#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

#include <compare>
#include <optional>
#include <stdexcept>

namespace zz {

// A money result that does not fit the 64-bit range (about ±922 trillion).
class MoneyOverflow : public std::overflow_error
{
public:
    MoneyOverflow() : std::overflow_error("Money value out of range") {}
};

// A value that is not a money amount (Money::fromField).
class MoneyError : public std::runtime_error
{
public:
    explicit MoneyError(const QString& value)
        : std::runtime_error(QStringLiteral("'%1' is not a valid money amount").arg(value).toStdString())
    {
    }
    QString text() const { return QString::fromUtf8(what()); }
};

// An exact money amount: a 64-bit count of ten-thousandths, the same scale as the
// database's numeric(19,4) columns. Values are read from the database as numeric
// text (QSql::HighPrecision) and written back as text; nothing goes through a
// floating-point number. Results that leave the 64-bit range throw MoneyOverflow.
class Money
{
public:
    static constexpr int kDecimals = 4;
    static constexpr qint64 kScale = 10000;

    constexpr Money() noexcept = default;

    // A raw count of ten-thousandths: fromUnits(15000) is 1.5.
    static constexpr Money fromUnits(qint64 units) noexcept { return Money(units); }
    // A whole amount; throws MoneyOverflow when it does not fit.
    static Money fromWhole(qint64 whole);

    // Exact parse of decimal text: blanks around it are ignored; an optional sign;
    // digits, optionally grouped by three with "," ("1,234,567"); optionally "."
    // and up to four decimals (further decimals are accepted only when they are
    // zeros, as in "1.250000"). Persian and Arabic-Indic digits count as digits.
    // Anything else, or a value out of range, gives nullopt.
    static std::optional<Money> parse(QStringView text);

    // A database value: numeric text (QSql::HighPrecision gives a QString),
    // an integer, or null (read as zero). Floating-point values and text that is
    // not a number give nullopt.
    static std::optional<Money> fromVariant(const QVariant& value);
    // Like fromVariant, but throws MoneyError for a value that is not a money amount.
    static Money fromField(const QVariant& value);

    constexpr qint64 units() const noexcept { return m_units; }
    constexpr bool isZero() const noexcept { return m_units == 0; }
    constexpr bool isNegative() const noexcept { return m_units < 0; }

    // Plain text with the trailing zeros of the decimals trimmed: "1234.5", "-0.0001", "7".
    QString toString() const;
    // Plain text with all four decimals, as the database writes numeric(19,4): "1234.5000".
    QString toFixedString() const;
    // The value to bind to a numeric parameter (the text of toFixedString).
    QVariant toVariant() const;

    // Display text by a numeric pattern such as "###,###,###,###,###,###,0" or a
    // shorter form ("###,###,0"): a "," anywhere in the integer part groups the
    // digits by three; "0" placeholders give the least number of digits, "#" an
    // optional one; after a "." the "0"s are fixed decimals and the "#"s optional
    // ones. The value is rounded half to even to the decimals the pattern shows.
    // Text before the first and after the last placeholder is kept as it is.
    // An empty pattern gives toString().
    QString format(QStringView pattern = kDisplayPattern) const;
    static constexpr QStringView kDisplayPattern = u"###,###,###,###,###,###,0";

    // Rounded half to even to the given number of decimals (0..4).
    Money roundedTo(int decimals) const;
    // The largest whole amount not above the value (as SQL FLOOR).
    Money floor() const;

    // value × numerator / denominator, rounded half to even to four decimals.
    // Throws std::invalid_argument for a zero denominator.
    Money mulRatio(qint64 numerator, qint64 denominator) const;
    // value × factor (a decimal such as a quantity or a share of 0.35), rounded half to even.
    Money mulDecimal(const Money& factor) const;
    // value × rate / 100 (rate in percent, for example 12.5), rounded half to even.
    Money percent(const Money& rate) const;

    Money operator-() const;
    Money operator+(const Money& other) const;
    Money operator-(const Money& other) const;
    Money operator*(qint64 factor) const;
    friend Money operator*(qint64 factor, const Money& m) { return m * factor; }
    Money& operator+=(const Money& other) { return *this = *this + other; }
    Money& operator-=(const Money& other) { return *this = *this - other; }
    Money& operator*=(qint64 factor) { return *this = *this * factor; }

    friend constexpr bool operator==(const Money&, const Money&) = default;
    friend constexpr auto operator<=>(const Money&, const Money&) = default;

private:
    constexpr explicit Money(qint64 units) noexcept : m_units(units) {}

    qint64 m_units = 0;
};

} // namespace zz
