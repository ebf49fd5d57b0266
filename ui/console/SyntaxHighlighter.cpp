/*
 * Colours one line of console input in two passes: the regular expressions colour keywords,
 * variables and numbers, then a character scan paints strings and comments over them. Block state
 * 1 means a line ended inside an open string, so the next line's scan begins in string mode.
 */
#include "SyntaxHighlighter.h"

namespace ie::console {

// Keywords match only after '(', whitespace or line start and before whitespace, a parenthesis or
// line end, so "retracted" stays plain; "=>" matches anywhere.
TRuleSyntaxHighlighter::TRuleSyntaxHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document),
      fKeywords(QStringLiteral(
          R"re((?<=\(|\s|^)(defrule|deftemplate|deffacts|deffunction|defglobal|deftype|deffuzzy|slot|multislot|)re"
          R"re(and|or|not|test|exists|forall|logical|if|then|else|while|do|foreach|bind|return|assert|retract|)re"
          R"re(modify|printout|run|reset|clear|halt|crlf)(?=[\s()]|$)|=>)re")),
      fVariables(QStringLiteral(R"re(\$?\?[^\s()"]*)re")),
      fNumbers(QStringLiteral(R"re((?<=[\s(]|^)[-+]?\d+(\.\d*)?([eE][-+]?\d+)?(?=[\s()]|$))re")) {
    fFormats[skKeyword].setForeground(QColor(0, 0, 160));
    fFormats[skKeyword].setFontWeight(QFont::Bold);
    fFormats[skVariable].setForeground(QColor(140, 0, 140));
    fFormats[skString].setForeground(QColor(0, 120, 0));
    fFormats[skNumber].setForeground(QColor(170, 85, 0));
    fFormats[skComment].setForeground(QColor(128, 128, 128));
    fFormats[skComment].setFontItalic(true);
}

void TRuleSyntaxHighlighter::highlightBlock(const QString& text) {
    for (const auto& [re, kind] : {std::pair{&fKeywords, skKeyword}, {&fVariables, skVariable}, {&fNumbers, skNumber}}) {
        for (auto it = re->globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), fFormats[kind]);
        }
    }
    // Strings (which may span lines: block state 1) and comments override.
    int i = 0;
    bool inString = previousBlockState() == 1;
    int start = 0;
    for (; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (inString) {
            // Skips the escaped character so \" does not close the string.
            if (ch == '\\') ++i;
            else if (ch == '"') {
                setFormat(start, i - start + 1, fFormats[skString]);
                inString = false;
            }
        } else if (ch == '"') {
            inString = true;
            start = i;
        } else if (ch == ';') {
            // A semicolon outside a string starts a comment to line end; inside a string it is
            // ignored.
            setFormat(i, int(text.size()) - i, fFormats[skComment]);
            break;
        }
    }
    // An unclosed string is coloured to line end, from 0 when continued from the previous block.
    if (inString) setFormat(start, int(text.size()) - start, fFormats[skString]);
    setCurrentBlockState(inString ? 1 : 0);
}

}  // namespace ie::console
