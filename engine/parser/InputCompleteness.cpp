#include "parser/InputCompleteness.h"

#include "parser/ClipsLexer.h"
#include "parser/Streams.h"
#include "values/Exceptions.h"

namespace ie {

bool IsCompleteInput(const std::string& text) {
    TStringStream stream(text);
    TIEClipsStream lexer(&stream);
    int depth = 0;
    try {
        for (;;) {
            IStreamToken t = lexer.ReadToken();
            if (t->IsEOF()) break;
            if (t->IsChar('(')) ++depth;
            else if (t->IsChar(')')) --depth;
        }
    } catch (const EIEParseException&) {
        return false;  // an unterminated string
    }
    // Extra closing parentheses make the input complete: the parser reports them.
    return depth <= 0;
}

}  // namespace ie
