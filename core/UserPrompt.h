#pragma once

#include <QString>
#include <QStringList>

#include <deque>

class QWidget;

// Message boxes and confirmations. The program shows real boxes; tests script the answers.
class UserPrompt {
public:
    enum class Buttons { YesNo, YesCancel };
    virtual ~UserPrompt() = default;
    // A plain message box.
    virtual void message(const QString& text) = 0;
    // A question; true only when the user answers Yes.
    virtual bool confirm(const QString& text, Buttons buttons = Buttons::YesNo) = 0;
};

class QtUserPrompt : public UserPrompt {
public:
    void message(const QString& text) override;
    bool confirm(const QString& text, Buttons buttons) override;
};

// Records every text shown and answers questions from a queue (No when the queue is empty).
class ScriptedPrompt : public UserPrompt {
public:
    void message(const QString& text) override { m_shown << text; }
    bool confirm(const QString& text, Buttons) override {
        m_shown << text;
        if (m_answers.empty())
            return false;
        bool answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    void answer(bool yes) { m_answers.push_back(yes); }
    const QStringList& shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

private:
    QStringList m_shown;
    std::deque<bool> m_answers;
};
