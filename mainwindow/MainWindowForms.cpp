/*
 * Registers the four window classes with the program-wide form registry, one registerForm call for
 * each class.
 */
#include "mainwindow/MainWindowForms.h"

#include "mainwindow/Form1.h"
#include "mainwindow/Form16.h"
#include "mainwindow/Form17.h"
#include "mainwindow/Form7.h"
#include "platform/forms/FormRegistry.h"

namespace mainwindow {

void registerForms()
{
    korva::forms().registerForm<Form1>();
    korva::forms().registerForm<Form7>();
    korva::forms().registerForm<Form16>();
    korva::forms().registerForm<Form17>();
}

} // namespace mainwindow
