#pragma once

#include "platform/forms/Form.h"

#include <QPointer>
#include <array>
#include <functional>
#include <stdexcept>

namespace korva {

// Every window of the program by its number (1-17).
//
// Touching a window loads it: form(n) / get<T>() build the window when it is
// not loaded and run its Load, leaving it hidden. An unloaded window is
// forgotten; the next touch builds a fresh one. FormOpen is the program's
// own flag per window, set by the windows' Load and Unload handlers.
//
// Windows of another subsystem are reached by number through a factory that
// their subsystem registers at start-up (registerForm<T>()), so no library
// has to link another just to open its window. A subsystem that links the
// window's class uses form<T>() and needs no factory.
class FormRegistry
{
public:
    static constexpr int FirstNumber = 1;
    static constexpr int LastNumber = 17;
    using Factory = std::function<Form *()>;

    static FormRegistry &instance();

    void registerFactory(int number, Factory factory);
    // T has `static constexpr int Number` and a default constructor.
    template<class T> void registerForm()
    {
        registerFactory(T::Number, [] { return new T; });
    }
    bool hasFactory(int number) const;

    // The loaded window, built and loaded (hidden) on first touch through
    // its factory. Throws std::out_of_range for a number without one.
    Form &form(int number);
    // The same, typed; builds T itself, so needs no factory.
    template<class T> T &get()
    {
        if (auto *loaded = dynamic_cast<T *>(loadedForm(T::Number)))
            return *loaded;
        return static_cast<T &>(load(T::Number, [] { return new T; }));
    }

    // The window if loaded, else null; never loads.
    Form *loadedForm(int number) const;
    bool isLoaded(int number) const { return loadedForm(number) != nullptr; }
    // Unloads a loaded window (its Unload may cancel: false). True when the
    // window is not loaded.
    bool unload(int number);

    bool FormOpen(int number) const;
    void setFormOpen(int number, bool open);

    // Drops every window at once without running Unload (program end,
    // tests) and clears FormOpen.
    void reset();

private:
    friend class Form;
    FormRegistry() = default;
    static void checkNumber(int number);
    Form &load(int number, const Factory &factory);
    void adopt(Form *form);
    void forget(Form *form);

    std::array<QPointer<Form>, LastNumber + 1> m_forms{};
    std::array<Factory, LastNumber + 1> m_factories{};
    std::array<bool, LastNumber + 1> m_open{};
};

// The registry.
FormRegistry &forms();

// The window of type T, loaded hidden on first touch: form<Form5>().mailto(...).
template<class T> T &form()
{
    return forms().get<T>();
}

} // namespace korva
