/*
 * Sends every message and question through show(), which settles on the first case that fits:
 * refused while a transaction is open, recorded while scripted, passed to the installed handler,
 * or logged. The handlers, the script flag, the queued answers and the recorded texts live in one
 * function-local object that the static methods share.
 */
#include "Prompt.h"

#include "Database.h"

#include <QDebug>
#include <deque>

namespace zz {

namespace {
struct PromptState
{
    Prompt::Handler handler;
    Prompt::RefusalHandler refusal;
    bool scripted = false;
    std::deque<bool> answers;
    QStringList shown;
};

PromptState& state()
{
    static PromptState s;
    return s;
}
} // namespace

void Prompt::info(const QString& text)
{
    show(PromptKind::Info, text);
}

void Prompt::error(const QString& text)
{
    show(PromptKind::Error, text);
}

bool Prompt::ask(const QString& text)
{
    return show(PromptKind::Question, text);
}

void Prompt::setHandler(Handler handler)
{
    state().handler = std::move(handler);
}

void Prompt::setRefusalHandler(RefusalHandler handler)
{
    state().refusal = std::move(handler);
}

Prompt::RefusalHandler Prompt::refusalHandler()
{
    return state().refusal;
}

bool Prompt::show(PromptKind kind, const QString& text)
{
    auto& s = state();
    // Tested before scripted mode, so a text refused here is neither recorded nor takes a queued
    // answer.
    if (Db::openTransactions() > 0) {
        if (s.refusal)
            s.refusal(text);
        else
            qCritical().noquote() << "A message was not shown because a transaction is open:" << text;
        return false;
    }
    if (s.scripted) {
        s.shown << text;
        // Only questions use up answers: with true and false queued, an info between two questions
        // still leaves false for the second.
        if (kind != PromptKind::Question)
            return true;
        if (s.answers.empty())
            return false;
        const bool answer = s.answers.front();
        s.answers.pop_front();
        return answer;
    }
    if (s.handler)
        return s.handler(kind, text);
    qWarning().noquote() << text;
    return false;
}

void Prompt::startScript()
{
    auto& s = state();
    s.scripted = true;
    s.answers.clear();
    s.shown.clear();
}

void Prompt::stopScript()
{
    // Recorded texts and unused answers are kept, so they can still be read afterwards.
    state().scripted = false;
}

bool Prompt::scripted()
{
    return state().scripted;
}

void Prompt::queueAnswers(std::initializer_list<bool> answers)
{
    for (bool a : answers)
        state().answers.push_back(a);
}

QStringList Prompt::shown()
{
    return state().shown;
}

QString Prompt::lastShown()
{
    return state().shown.isEmpty() ? QString() : state().shown.last();
}

void Prompt::clearShown()
{
    state().shown.clear();
}

int Prompt::pendingAnswers()
{
    return int(state().answers.size());
}

} // namespace zz
