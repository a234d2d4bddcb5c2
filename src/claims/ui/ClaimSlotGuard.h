#pragma once

#include <DbError.h>
#include <Money.h>
#include <Prompt.h>

#include <exception>
#include <utility>

namespace zz {

// Runs the body of a slot or event handler of the claims windows: an error
// (a database error, an amount out of range) is shown through Prompt and
// goes no further, so no exception ever leaves a slot.
template <typename Body> bool guarded(Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const DbError& e) {
        Prompt::error(e.text());
    } catch (const MoneyError& e) {
        Prompt::error(e.text());
    } catch (const std::exception& e) {
        Prompt::error(QString::fromUtf8(e.what()));
    } catch (...) {
        Prompt::error(QStringLiteral("Unknown error"));
    }
    return false;
}

} // namespace zz
