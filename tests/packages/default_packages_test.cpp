// The built-in packages' name index and their creation on first use.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/InferenceEngine.h"
#include "packages/DefaultPackages.h"

using namespace ie;

namespace {
constexpr TFunctionPackage kAll[] = {
    TFunctionPackage::pStandard, TFunctionPackage::pPredicate,    TFunctionPackage::pMath,
    TFunctionPackage::pMiscellaneous, TFunctionPackage::pString,  TFunctionPackage::pObject,
    TFunctionPackage::pTrigonometry,  TFunctionPackage::pBusiness, TFunctionPackage::pFuzzyLogic,
};
}  // namespace

// A function added to a package and not to the index would be missing from
// every engine until something listed all functions.
TEST(DefaultPackages, TheNameIndexListsEveryFunctionOfEachPackage) {
    for (TFunctionPackage p : kAll) {
        std::unique_ptr<TUserPackage> pkg = CreateDefaultPackage(p);
        ASSERT_TRUE(pkg);
        std::vector<std::string> made;
        for (const IUserFunction& fn : pkg->Functions()) made.push_back(fn->FunctionName());
        std::sort(made.begin(), made.end());
        std::vector<std::string> indexed;
        for (std::string_view n : DefaultPackageNames(p)) indexed.emplace_back(n);
        EXPECT_EQ(indexed, made) << "package " << int(p);
        for (const std::string& n : made) EXPECT_TRUE(DefaultPackageHas(p, n)) << n;
    }
    EXPECT_FALSE(DefaultPackageHas(TFunctionPackage::pMath, "sin"));
    EXPECT_FALSE(DefaultPackageHas(TFunctionPackage::pStandard, "no-such-function"));
}

TEST(DefaultPackages, APackageIsCreatedWhenOneOfItsNamesIsLookedUp) {
    TInferenceEngine engine;
    IUserFunction fn;
    EXPECT_FALSE(engine.FindFunction("no-such-function", fn));
    ASSERT_TRUE(engine.FindFunction("sin", fn));
    EXPECT_EQ(fn->FunctionName(), "sin");
    EXPECT_TRUE(engine.FindFunction("cos", fn));  // the rest of its package came with it

    // A deffunction named like a built-in function of a package not created
    // yet meets it, as it would have had the package been there all along.
    engine.SetDuplicateConstructs(TDuplicateConstructs::dcError);
    try {
        engine.ParseString("(deffunction str-cat (?x) ?x)");
        ADD_FAILURE() << "a built-in function of that name exists";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Function Name already exists"), std::string::npos) << e.what();
    }
    engine.SetDuplicateConstructs(TDuplicateConstructs::dcOverwrite);
    engine.ParseString("(deffunction upcase (?x) mine)");
    ASSERT_TRUE(engine.FindFunction("upcase", fn));
    EXPECT_TRUE(fn->IsInterpreted());
    EXPECT_TRUE(engine.FindFunction("lowcase", fn));  // its package is there, less the one replaced
    EXPECT_FALSE(fn->IsInterpreted());
}

// Listings rank the built-in functions first, package by package, whatever
// order the packages were created in.
TEST(DefaultPackages, ListingsKeepThePackageOrder) {
    TInferenceEngine engine;
    engine.ParseString("(deffunction mine () 1)");
    IUserFunction fn;
    ASSERT_TRUE(engine.FindFunction("sin", fn));  // the trigonometry package before the others
    std::vector<std::string> names;
    for (const IUserFunction& f : engine.UserFunctions()) names.push_back(f->FunctionName());
    ASSERT_EQ(names.size(), size_t(engine.FunctionCount()));
    EXPECT_EQ(names.back(), "mine");
    auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    const std::string fuzzy(DefaultPackageNames(TFunctionPackage::pFuzzyLogic).front());
    EXPECT_LT(at("assert"), at("sin"));  // standard before trigonometry
    EXPECT_LT(at("sin"), at(fuzzy));     // trigonometry before fuzzy logic
    EXPECT_LT(at(fuzzy), long(names.size()) - 1);
}
