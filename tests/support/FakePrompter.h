/*
 * Stands in for the user prompter: every yes/no question is logged in questions and gets the set
 * answer, while informs and errors both go to notices, each entry stored as "caption|text".
 */
#pragma once
// Answers the client's questions in tests and remembers what was asked.

#include "platform/widgets/UserPrompter.h"

#include <QStringList>

namespace vxap::test {

class FakePrompter : public UserPrompter {
public:
    bool answer = true;
    QStringList questions; // "caption|text"
    QStringList notices;

    // The parent widget and the last flag are ignored, so every question gets the same answer.
    bool askYesNo(QWidget*, const QString& text, const QString& caption, bool) override
    {
        questions << caption + QLatin1Char('|') + text;
        return answer;
    }
    void inform(QWidget*, const QString& text, const QString& caption) override
    {
        notices << caption + QLatin1Char('|') + text;
    }
    // Errors go into notices just like informs, so a test cannot tell the two apart.
    void error(QWidget*, const QString& text, const QString& caption) override
    {
        notices << caption + QLatin1Char('|') + text;
    }
};

} // namespace vxap::test
