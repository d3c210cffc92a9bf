// Where an error that no form trapped ends up: the program's report (logged and shown),
// and the application object through which every event passes, so an exception leaving
// an event handler is a message and never the end of the program.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <cstddef>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tb::ui {

// Takes an error with where it happened (a form or control); empty: shown only.
using ErrorReporter = std::function<void(const QString& where, const std::exception& e)>;
void setErrorReporter(ErrorReporter reporter);

// Hands the error to the installed reporter, or shows it through the prompter.
void reportError(const QString& where, const std::exception& e);

// What an object is called in a report: its window's caption and its own name.
QString describe(const QObject* o);

// Reports an error that reached a handler's boundary: where is the object the handler
// ran for while it still exists, else the control with the focus. e null: an exception
// of no known type.
void reportHandlerError(const QPointer<const QObject>& where, const std::exception* e);

// Runs a handler's body (a slot, an event handler, an event filter) so that no exception
// leaves it into Qt's frames: one that does is reported with where it happened, and
// guarded returns onError (a value-initialised result without one).
template <class F, class R = std::invoke_result_t<F&>>
R guarded(const QObject* where, F&& body, R onError = R()) noexcept requires(!std::is_void_v<R>) {
    const QPointer<const QObject> at(where);
    try {
        return body();
    } catch (const std::exception& e) {
        reportHandlerError(at, &e);
    } catch (...) {
        reportHandlerError(at, nullptr);
    }
    return onError;
}

template <class F>
void guarded(const QObject* where,
             F&& body) noexcept requires std::is_void_v<std::invoke_result_t<F&>> {
    const QPointer<const QObject> at(where);
    try {
        body();
    } catch (const std::exception& e) {
        reportHandlerError(at, &e);
    } catch (...) {
        reportHandlerError(at, nullptr);
    }
}

// The catch-all of a handler written as a function-try-block, for the exception being
// handled: reports it as guarded does and returns onError.
//     void Form::keyPressEvent(QKeyEvent* e) try { ... } catch (...) { handlerFailed(this); }
bool handlerFailed(const QObject* where, bool onError = true) noexcept;

namespace detail {

// Calls f with the longest leading run of args it takes (a slot may ignore the signal's
// later arguments, as Qt allows).
template <std::size_t N, class F, class Tuple>
void callLeading(F& f, Tuple& args) {
    constexpr auto invocable = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
    }
    (std::make_index_sequence<N>());
    if constexpr (invocable) {
        [&]<std::size_t... I>(std::index_sequence<I...>) { f(std::get<I>(args)...); }
        (std::make_index_sequence<N>());
    } else {
        static_assert(N > 0, "the slot takes none of the signal's arguments");
        if constexpr (N > 0) callLeading<N - 1>(f, args);
    }
}

}  // namespace detail

// A slot for connect: f (a callable, or a member function of obj) run guarded, reported
// as happening at where.
template <class F>
requires(!std::is_member_function_pointer_v<F>) auto guard(const QObject* where, F f) {
    return [at = QPointer<const QObject>(where), f = std::move(f)](auto&&... args) mutable {
        guarded(at.data(), [&] {
            auto all = std::forward_as_tuple(args...);
            detail::callLeading<sizeof...(args)>(f, all);
        });
    };
}

// A member function of obj as the slot; where defaults to obj.
template <class O, class M>
requires std::is_member_function_pointer_v<M>
auto guard(const QObject* where, O* obj, M slot) {
    return guard(where,
                 [obj, slot](auto&&... args)
                     -> decltype(std::invoke(slot, obj, std::forward<decltype(args)>(args)...)) {
                     return std::invoke(slot, obj, std::forward<decltype(args)>(args)...);
                 });
}

template <class O, class M>
requires std::is_member_function_pointer_v<M>
auto guard(O* obj, M slot) { return guard(obj, obj, slot); }

// The last resort: an exception that a handler let through into the event loop is
// logged (and shown) as a guarded handler's would be.
class GuardedApplication : public QApplication {
    Q_OBJECT
  public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tb::ui
