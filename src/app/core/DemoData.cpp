#include "DemoData.h"

#include <AppPaths.h>
#include <Database.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>

#include <stdexcept>

namespace zz {

namespace {

// The scripts under db/demo/, run in this order in one transaction. They read
// the sizes from the settings zz_demo.persons and zz_demo.claim_rows.
struct Step
{
    enum Count
    {
        None,
        Persons,
        ClaimRows
    };
    const char* file;
    const char* text;
    Count count = None; // the size shown with the text
};
constexpr Step kSteps[] = {
    {"01_helpers.sql", "Word lists and calendar"},
    {"02_places.sql", "Workplaces, companies, medical centres and services"},
    {"03_persons.sql", "Households and persons", Step::Persons},
    {"04_claims.sql", "Claim documents and rows", Step::ClaimRows},
    {"05_finish.sql", "Indexes"},
};

// The tables the scripts fill; their statistics are refreshed at the end.
constexpr const char* kFilledTables[] = {
    "service_location",
    "person_company",
    "sup_ins_center",
    "sup_ins_service_type",
    "sup_ins_service",
    "sup_ins_service_limit",
    "sup_ins_service_type_limit",
    "person",
    "sup_ins_hdr",
    "sup_ins_itm",
};

QString readScript(const char* name)
{
    const QString path = AppPaths::shareFolder() + QStringLiteral("db/demo/") + QLatin1String(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("The demo data script %1 cannot be read.").arg(path));
    return QString::fromUtf8(file.readAll());
}

QString count(qint64 n)
{
    return QLocale::c().toString(n);
}

QString seconds(const QElapsedTimer& timer)
{
    return QString::number(timer.elapsed() / 1000.0, 'f', 1) + QStringLiteral(" s");
}

} // namespace

bool DemoData::registerIsEmpty(QSqlDatabase db)
{
    // A new database already holds the administrator, who is a person too:
    // the register counts as empty while every person is a user account.
    return Db::scalar(db, QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM person p WHERE NOT EXISTS "
                                         "(SELECT 1 FROM users u WHERE u.code_person = p.code_person))"))
        .toBool();
}

void DemoData::generate(QSqlDatabase db, Size size, const std::function<void(const QString&)>& progress)
{
    if (size.persons < 0 || size.claimRows < 0)
        throw std::invalid_argument("The demo data sizes must not be negative.");
    const qint64 persons = size.persons > 0 ? size.persons : kDefaultPersons;
    const qint64 claimRows = size.claimRows > 0 ? size.claimRows : kDefaultClaimRows;
    if (persons > kMaxPersons || claimRows > kMaxClaimRows)
        throw std::invalid_argument("The demo data sizes are too large.");

    const auto say = [&progress](const QString& text) {
        if (progress)
            progress(text);
    };

    QStringList scripts;
    for (const Step& step : kSteps)
        scripts << readScript(step.file);

    QElapsedTimer total;
    total.start();
    {
        Transaction tx(db);
        Db::exec(db,
                 QStringLiteral("SELECT set_config('zz_demo.persons', ?, true), "
                                "set_config('zz_demo.claim_rows', ?, true)"),
                 {QString::number(persons), QString::number(claimRows)});
        for (qsizetype i = 0; i < scripts.size(); ++i) {
            const Step& step = kSteps[i];
            QString text = QLatin1String(step.text);
            if (step.count != Step::None)
                text += QStringLiteral(" (%1)").arg(count(step.count == Step::Persons ? persons : claimRows));
            say(text + QStringLiteral("..."));
            Db::execScript(db, scripts.at(i));
        }
        tx.commit();
    }

    // VACUUM cannot run in a transaction; it also marks the new pages all-visible,
    // so the ceiling sums can read their indexes alone.
    say(QStringLiteral("Statistics..."));
    for (const char* table : kFilledTables)
        Db::execScript(db, QStringLiteral("VACUUM (ANALYZE) %1").arg(QLatin1String(table)));

    say(QStringLiteral("Demo data ready: %1 persons and %2 claim rows in %3.")
            .arg(count(persons), count(claimRows), seconds(total)));
}

} // namespace zz
