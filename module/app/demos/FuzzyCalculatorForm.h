// The fuzzy calculator window: define or load fuzzy variables (deffuzzy
// text), type linguistic expressions over one of them, and see the terms
// and the results plotted with their defuzzified values.
#pragma once

#include "demos/FuzzyCalculator.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace ie {

class TFuzzyPlot;

class TfrmFuzzyCalculator : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFuzzyCalculator(QWidget* parent = nullptr);

    // Reads the definitions typed in the text box; false (with the error
    // shown) when they do not read.
    bool DefineFromText();
    bool LoadFile(const QString& fileName);
    // Evaluates the expression typed for the chosen variable and adds the
    // result to the plot and the list.
    bool EvaluateExpression();
    // Loads the example variables and plots two expressions.
    void ShowExample();

    QPlainTextEdit* DefinitionBox() const { return fDefinition; }
    QLineEdit* ExpressionBox() const { return fExpression; }
    QComboBox* VariableBox() const { return fVariable; }
    QListWidget* Results() const { return fResults; }
    QLabel* Status() const { return fStatus; }
    TFuzzyCalculator& Calculator() { return fCalc; }
    TFuzzyPlot* Plot() const { return fPlot; }

private:
    void VariableChosen();
    void ShowError(const QString& text);

    TFuzzyCalculator fCalc;
    QPlainTextEdit* fDefinition;
    QComboBox* fVariable;
    QLineEdit* fExpression;
    QListWidget* fResults;
    QLabel* fStatus;
    TFuzzyPlot* fPlot;
};

// Draws the terms of a variable (thin) and the evaluated sets (thick) over
// the variable's range.
class TFuzzyPlot : public QWidget {
    Q_OBJECT
public:
    explicit TFuzzyPlot(QWidget* parent = nullptr);

    struct TCurve {
        QString Name;
        std::vector<std::pair<double, double>> Points;
        bool Result = false;
        double Marker = 0;  // defuzzified value of a result
    };
    void SetRange(double min, double max, const QString& units);
    void SetCurves(std::vector<TCurve> curves);
    const std::vector<TCurve>& Curves() const { return fCurves; }
    QSize sizeHint() const override { return {520, 260}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double fMin = 0, fMax = 100;
    QString fUnits;
    std::vector<TCurve> fCurves;
};

}  // namespace ie
