// A fixture for tests that drive an engine through the language: Run parses
// a text and answers what it printed (carriage returns dropped); an error
// ends the answer with "ERROR: " and its message.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "core/InferenceEngine.h"

namespace ie::test {

class TEngineTextTest : public ::testing::Test {
protected:
    TEngineTextTest() {
        engine.OnPrintOut = [this](TInferenceEngine&, const std::string&, const std::string& text) {
            for (char c : text)
                if (c != '\r') out += c;
        };
    }
    std::string Run(const std::string& text) {
        out.clear();
        try {
            engine.ParseString(text);
        } catch (const std::exception& e) {
            out += std::string("ERROR: ") + e.what();
        }
        return out;
    }

    TInferenceEngine engine;
    std::string out;
};

}  // namespace ie::test
