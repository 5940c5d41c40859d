/*
 * Keeps one slot per window number for the live window, its factory and its FormOpen flag, each
 * array indexed directly by number with index 0 unused. form() returns the live window or builds
 * one through the factory; load checks the new window's number and runs its Load, and Load adopts
 * it into its slot. Form itself calls adopt and forget, so a slot follows that window's Load,
 * Unload and destruction. The slots are QPointers, so a window deleted elsewhere reads as null.
 */
#include "platform/forms/FormRegistry.h"

namespace korva {

FormRegistry &FormRegistry::instance()
{
    // A function-local static, built on its first use.
    static FormRegistry registry;
    return registry;
}

FormRegistry &forms()
{
    return FormRegistry::instance();
}

void FormRegistry::checkNumber(int number)
{
    if (number < FirstNumber || number > LastNumber)
        throw std::out_of_range("no window number " + std::to_string(number));
}

void FormRegistry::registerFactory(int number, Factory factory)
{
    checkNumber(number);
    m_factories[number] = std::move(factory);
}

bool FormRegistry::hasFactory(int number) const
{
    // A number outside 1-17 reports no factory instead of throwing.
    return number >= FirstNumber && number <= LastNumber && m_factories[number];
}

Form &FormRegistry::form(int number)
{
    checkNumber(number);
    if (Form *loaded = m_forms[number])
        return *loaded;
    if (!m_factories[number])
        throw std::out_of_range("window " + std::to_string(number) + " has no factory");
    return load(number, m_factories[number]);
}

Form &FormRegistry::load(int number, const Factory &factory)
{
    checkNumber(number);
    Form *created = factory();
    // A factory registered under the wrong number fails here, before any Load runs.
    if (created->number() != number)
        throw std::logic_error("window factory built the wrong window");
    // ensureLoaded adopts the window into m_forms[number] and runs its Load.
    created->ensureLoaded();
    return *created;
}

Form *FormRegistry::loadedForm(int number) const
{
    if (number < FirstNumber || number > LastNumber)
        return nullptr;
    Form *f = m_forms[number];
    // A window left in its slot that is no longer marked loaded counts as absent.
    return f && f->isLoaded() ? f : nullptr;
}

bool FormRegistry::unload(int number)
{
    Form *f = loadedForm(number);
    // A number with no loaded window (including one outside 1-17) unloads trivially and gives
    // true.
    return !f || f->Unload();
}

bool FormRegistry::FormOpen(int number) const
{
    return number >= FirstNumber && number <= LastNumber && m_open[number];
}

void FormRegistry::setFormOpen(int number, bool open)
{
    checkNumber(number);
    m_open[number] = open;
}

void FormRegistry::reset()
{
    for (auto &slot : m_forms) {
        if (Form *f = slot) {
            // The slot is cleared before delete, so the forget call in the destructor finds
            // nothing left to clear.
            slot = nullptr;
            delete f;
        }
    }
    m_open.fill(false);
}

void FormRegistry::adopt(Form *form)
{
    const int n = form->number();
    if (n < FirstNumber || n > LastNumber)
        return;   // a window outside the numbering (tests, tools)
    Form *previous = m_forms[n];
    // An unloaded window or this same window may be replaced; only a second loaded window with
    // this number throws.
    if (previous && previous != form && previous->isLoaded())
        throw std::logic_error("window " + std::to_string(n) + " is loaded twice");
    m_forms[n] = form;
}

void FormRegistry::forget(Form *form)
{
    const int n = form->number();
    // A window clears the slot only while it still holds it, so forgetting an old window keeps its
    // newer replacement.
    if (n >= FirstNumber && n <= LastNumber && m_forms[n] == form)
        m_forms[n] = nullptr;
}

} // namespace korva
