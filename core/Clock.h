/*
 * Lets the program read the time through now(), so tests can pin it. SystemClock returns the wall
 * clock and FixedClock returns an instant that set() can move. today() and time() each call now()
 * separately, so with the system clock two calls can straddle midnight.
 */
#pragma once

#include <QDateTime>

// Where the program reads the time; tests pin it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
    QTime time() const { return now().time(); }
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at)
        : m_at(std::move(at)) {}
    QDateTime now() const override { return m_at; }
    void set(const QDateTime& at) { m_at = at; }

private:
    QDateTime m_at;
};
