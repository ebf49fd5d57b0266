// Declaration helper for the built-in functions of the packages: each keyword
// is a class of its own whose constructor fills in name, help text, synopsis
// and argument counts, and whose Execute evaluates its arguments itself.
#pragma once

#include "functions/FunctionCall.h"
#include "functions/UserFunction.h"

#define IE_DECLARE_FUNCTION(Class)                                          \
    class Class : public TIEUserFunction {                                  \
    public:                                                                 \
        Class();                                                            \
        IIEValue Execute(TFunctionCall& call, TIEContext* context) override; \
    }
