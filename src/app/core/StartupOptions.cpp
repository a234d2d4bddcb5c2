/*
 * Turns the command line into a StartupOptions value in one pass, with a check across options at
 * the end. It prints nothing and does not stop at a mistake: the problem goes into error, where a
 * later one replaces an earlier one, and the caller decides what follows.
 */
#include "StartupOptions.h"

namespace zz {

StartupOptions StartupOptions::parse(const QStringList& arguments)
{
    StartupOptions options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        // Takes the next argument as the option's value and steps past it even when it is no good,
        // so "--persons abc" gives one error and abc is not reported as an unknown option. A
        // missing value, or one too large for 64 bits, fails the same way. The upper limits are
        // left to DemoData::generate.
        auto number = [&](qint64* target) {
            bool ok = false;
            const qint64 value = i + 1 < arguments.size() ? arguments.at(i + 1).toLongLong(&ok) : 0;
            if (!ok || value < 0)
                options.error = QStringLiteral("%1 needs a whole number").arg(arg);
            else
                *target = value;
            ++i;
        };
        if (arg == QLatin1String("--demo-data"))
            options.loadDemoData = true;
        else if (arg == QLatin1String("--migrate"))
            options.migrateOnly = true;
        else if (arg == QLatin1String("--persons"))
            number(&options.demoPersons);
        else if (arg == QLatin1String("--claim-rows"))
            number(&options.demoClaimRows);
        else if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            options.help = true;
        else if (arg.startsWith(QLatin1String("-platform")) || arg.startsWith(QLatin1String("-style")))
            ++i; // Qt's own options
        else
            options.error = QStringLiteral("Unknown option: %1").arg(arg);
    }
    // Checked after the loop because the two options may come in either order.
    if (options.migrateOnly && options.loadDemoData)
        options.error = QStringLiteral("--migrate and --demo-data cannot be given together");
    return options;
}

QString StartupOptions::usage()
{
    return QStringLiteral("Usage: zuzuduzar [--migrate | --demo-data [--persons N] [--claim-rows M]]\n"
                          "  --migrate       connect as the connection file says, bring the schema up to\n"
                          "                  date, then end (a shared server's first set-up)\n"
                          "  --demo-data     connect as the connection file says, bring the schema up to\n"
                          "                  date and load demo data when the register is empty, then end\n"
                          "  --persons N     size of the demo register (persons)\n"
                          "  --claim-rows M  number of demo claim rows\n");
}

} // namespace zz
