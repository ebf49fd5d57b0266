// Feeds arbitrary bytes to the lexer and to the parser with execution: no
// input may crash, hang or leak; errors are exceptions.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "core/InferenceEngine.h"
#include "parser/ClipsLexer.h"
#include "parser/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    {
        ie::TStringStream stream(text);
        ie::TIEClipsStream lexer(&stream);
        try {
            for (int i = 0; i < 100000; ++i) {
                ie::IStreamToken t = lexer.NextToken();
                if (t->IsEOF()) break;
            }
        } catch (const std::exception&) {
        }
    }
    ie::TInferenceEngine engine;
    // Only packages without effects outside the process: a fuzzer must not
    // open, remove or rename files.
    engine.SetPackages(ie::TFunctionPackages{ie::TFunctionPackage::pMath, ie::TFunctionPackage::pPredicate,
                                             ie::TFunctionPackage::pString});
    engine.OnPrintOut = [](ie::TInferenceEngine&, const std::string&, const std::string&) {};
    engine.SetParserErrorHandling(ie::TErrorHandling::ehRaiseAllAtEnd);
    try {
        engine.ParseString(text);
    } catch (const std::exception&) {
    }
    return 0;
}
