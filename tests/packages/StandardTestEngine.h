// A real engine for the standard package's tests: captures print-out to
// standard output, evaluates texts to their printed form and reports the
// message of a raised error.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/InferenceEngine.h"
#include "values/Value.h"

namespace ie::test {

struct TCase {
    const char* text;
    const char* expected;
};

class StandardEngineTest : public ::testing::Test {
protected:
    StandardEngineTest() {
        engine.OnPrintOut = [this](TInferenceEngine&, const std::string&, const std::string& text) { out += text; };
    }

    // The printed form of the value of one expression.
    std::string Eval(const std::string& text) {
        IIEValue v = engine.Eval(text);
        return v ? v->PrintForm() : "<no value>";
    }
    // Runs construct and command text; answers what was printed.
    std::string Run(const std::string& text) {
        out.clear();
        engine.ParseString(text);
        return out;
    }
    // The message of the error the text raises, or "no error".
    std::string Error(const std::string& text) {
        try {
            engine.ParseString(text);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no error";
    }

    TInferenceEngine engine;
    std::string out;
};

}  // namespace ie::test
