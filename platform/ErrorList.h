#pragma once

#include <QObject>
#include <QStringList>

namespace korva {

// The program's error lines, newest first. The error-list window shows them.
class ErrorList : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxLines = 1000;

    static ErrorList &instance();

    // Inserts at the top; only the newest MaxLines lines are kept.
    void addLine(const QString &line);
    QStringList lines() const;
    void clear();

signals:
    void lineAdded(const QString &line);

private:
    ErrorList() = default;
    QStringList m_lines;
};

} // namespace korva
