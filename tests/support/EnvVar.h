#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sets an environment variable for one test (the programs it starts inherit
// it) and puts the old value back; a null value unsets it meanwhile.
class EnvVar
{
public:
    EnvVar(const char *name, const QByteArray &value)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_had(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvVar()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvVar(const EnvVar &) = delete;
    EnvVar &operator=(const EnvVar &) = delete;

private:
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};
