#pragma once

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace zz {

// Shows an error that ended a window's handler (a database error above all)
// through Prompt; the window goes on.
void showHandlerError(const std::exception& error);
void showUnknownHandlerError();

// A window's handler wrapped so that no exception leaves it: Qt does not let
// exceptions pass through its signal and event frames. Every connect of a
// window goes through `guarded`:
//
//     connect(button, &QPushButton::clicked, this, guarded(this, &TUsers_F::BB_AddClick));
//     connect(button, &QPushButton::clicked, this, guarded([this] { search(); }));
//
// The wrapper takes the same arguments as the handler, so Qt passes on as
// many of the signal's arguments as the handler wants.
template <typename F> class Guarded
{
public:
    explicit Guarded(F handler) : m_handler(std::move(handler)) {}

    template <typename... Args>
    auto operator()(Args&&... args)
        -> decltype(std::invoke(std::declval<F&>(), std::forward<Args>(args)...), void())
    {
        try {
            std::invoke(m_handler, std::forward<Args>(args)...);
        } catch (const std::exception& error) {
            showHandlerError(error);
        } catch (...) {
            showUnknownHandlerError();
        }
    }

private:
    F m_handler;
};

template <typename F> Guarded<std::decay_t<F>> guarded(F&& handler)
{
    return Guarded<std::decay_t<F>>(std::forward<F>(handler));
}

// A member function of a window, called on that window.
template <typename Receiver, typename Class, typename Ret, typename... Params>
auto guarded(Receiver* receiver, Ret (Class::*method)(Params...))
{
    static_assert(std::is_base_of_v<Class, Receiver>, "the method must belong to the receiver");
    return guarded(
        [receiver, method](Params... params) { (receiver->*method)(std::forward<Params>(params)...); });
}

} // namespace zz
