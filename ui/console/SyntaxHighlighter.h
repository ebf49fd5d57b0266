// Colours of the rule language in the console's input area: construct and
// control keywords, variables, strings, numbers and comments.
#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace ie::console {

class TRuleSyntaxHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit TRuleSyntaxHighlighter(QTextDocument* document);

    enum TKind { skKeyword, skVariable, skString, skNumber, skComment };
    const QTextCharFormat& FormatOf(TKind kind) const { return fFormats[kind]; }

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat fFormats[5];
    QRegularExpression fKeywords, fVariables, fNumbers;
};

}  // namespace ie::console
