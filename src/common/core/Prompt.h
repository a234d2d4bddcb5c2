#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace zz {

enum class PromptKind
{
    Info,
    Error,
    Question,
};

// Every message box and Yes/No question of the program goes through here.
// The window layer installs a handler that shows real boxes; tests switch on
// scripted mode, queue the answers to the next questions and read what was shown.
class Prompt
{
public:
    using Handler = std::function<bool(PromptKind, const QString&)>;

    static void info(const QString& text);
    static void error(const QString& text);
    // True when the user answers Yes.
    static bool ask(const QString& text);

    static void setHandler(Handler handler);

    // Nothing is shown while a Transaction is open (a modal box would run a
    // nested event loop with the transaction's locks held): the text goes to
    // the refusal handler instead, a question counts as No. Tests install a
    // handler that fails the running test; without one the text is logged.
    using RefusalHandler = std::function<void(const QString&)>;
    static void setRefusalHandler(RefusalHandler handler);
    static RefusalHandler refusalHandler();

    // --- test hooks ---
    // In scripted mode nothing is shown: texts are recorded and questions take
    // the queued answers in order (No when the queue is empty).
    static void startScript();
    static void stopScript();
    static bool scripted();
    static void queueAnswers(std::initializer_list<bool> answers);
    static QStringList shown();
    static QString lastShown();
    static void clearShown();
    static int pendingAnswers();

private:
    static bool show(PromptKind kind, const QString& text);
};

} // namespace zz
