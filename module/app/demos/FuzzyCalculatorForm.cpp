/*
 * Builds the fuzzy calculator window and the plot widget that draws its curves. Text in the
 * definition box goes through TFuzzyCalculator::Define. The combo box lists the defined variables,
 * and the chosen variable's terms are plotted. Each evaluated expression is stored as a list item
 * whose data roles hold the result's points as a flat x,y list (UserRole), the expression
 * (UserRole+1) and the centre of gravity (UserRole+2). VariableChosen rebuilds every plot curve
 * from the variable's terms and these items. Errors show in red in the status label, and a success
 * resets the style.
 */
#include "demos/FuzzyCalculatorForm.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace ie {

namespace {

// Curves take these colours in order and wrap after six, so the seventh curve reuses the first
// colour.
const QColor kPalette[] = {QColor(31, 119, 180), QColor(255, 127, 14), QColor(44, 160, 44),
                           QColor(214, 39, 40),  QColor(148, 103, 189), QColor(140, 86, 75)};

}  // namespace

// ---- TFuzzyPlot

TFuzzyPlot::TFuzzyPlot(QWidget* parent) : QWidget(parent) {
    setMinimumSize(320, 180);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void TFuzzyPlot::SetRange(double min, double max, const QString& units) {
    fMin = min;
    // A maximum not above the minimum is replaced by min+1, so the x-scaling never divides by
    // zero. Example: a range of (5, 5) is plotted from 5 to 6.
    fMax = max > min ? max : min + 1;
    fUnits = units;
    update();
}

void TFuzzyPlot::SetCurves(std::vector<TCurve> curves) {
    fCurves = std::move(curves);
    update();
}

void TFuzzyPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves 44 px on the left for the y labels, 12 px at the top, 16 px on the right, and 48 px
    // below for the x labels, the units and the legend.
    const QRectF area(44, 12, width() - 60, height() - 60);
    // Maps a value linearly across fMin..fMax, and a membership from 0 at the bottom of the area
    // to 1 at its top. Example: with range 0–120, area left 44 and width 400, x=60 lands at 244.
    auto at = [&](double x, double y) {
        return QPointF(area.left() + (x - fMin) / (fMax - fMin) * area.width(),
                       area.bottom() - y * area.height());
    };
    p.setPen(QPen(Qt::gray, 1));
    p.drawRect(area);
    // Five labelled ticks per axis at quarter steps: y from 0.00 to 1.00, and x from fMin to fMax.
    // For 0–120 the x labels are 0, 30, 60, 90 and 120.
    for (int i = 0; i <= 4; ++i) {
        const double y = i / 4.0;
        p.drawText(QRectF(0, at(0, y).y() - 8, 38, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(y, 'f', 2));
        const double x = fMin + (fMax - fMin) * i / 4.0;
        p.drawText(QRectF(at(x, 0).x() - 30, area.bottom() + 2, 60, 16), Qt::AlignCenter,
                   QString::number(x, 'g', 4));
    }
    p.drawText(QRectF(area.left(), area.bottom() + 16, area.width(), 16), Qt::AlignCenter, fUnits);

    int legendX = int(area.left());
    int index = 0;
    for (const TCurve& c : fCurves) {
        const QColor colour = kPalette[index++ % std::size(kPalette)];
        QPainterPath path;
        for (size_t i = 0; i < c.Points.size(); ++i) {
            const QPointF pt = at(c.Points[i].first, c.Points[i].second);
            if (i == 0) path.moveTo(at(fMin, c.Points[i].second)), path.lineTo(pt);
            else path.lineTo(pt);
        }
        if (!c.Points.empty()) path.lineTo(at(fMax, c.Points.back().second));
        // Results are drawn 3 px and solid; terms are drawn 1.2 px and dashed.
        p.setPen(QPen(colour, c.Result ? 3 : 1.2, c.Result ? Qt::SolidLine : Qt::DashLine));
        p.drawPath(path);
        if (c.Result) {
            p.setPen(QPen(colour, 1, Qt::DotLine));
            // A dotted vertical line marks the result's Marker, which EvaluateExpression sets to
            // the centre of gravity.
            p.drawLine(at(c.Marker, 0), at(c.Marker, 1));
        }
        p.setPen(colour);
        const QString label = c.Name;
        p.drawText(legendX, height() - 8, label);
        // Legend entries run left to right along the bottom, each advanced by its text width plus
        // 14 px, with no wrapping.
        legendX += p.fontMetrics().horizontalAdvance(label) + 14;
    }
}

// ---- TfrmFuzzyCalculator

TfrmFuzzyCalculator::TfrmFuzzyCalculator(QWidget* parent) : QWidget(parent) {
    setObjectName("frmFuzzyCalculator");
    setWindowTitle("Fuzzy Calculator");
    auto* layout = new QVBoxLayout(this);

    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel("Fuzzy variables (deffuzzy):", left));
    fDefinition = new QPlainTextEdit(left);
    fDefinition->setPlainText(TFuzzyCalculator::ExampleText);
    QFont mono("Monospace");
    mono.setStyleHint(QFont::TypeWriter);
    fDefinition->setFont(mono);
    leftLayout->addWidget(fDefinition, 1);
    auto* defineRow = new QHBoxLayout;
    auto* define = new QPushButton("Define", left);
    auto* load = new QPushButton("Load...", left);
    defineRow->addWidget(define);
    defineRow->addWidget(load);
    leftLayout->addLayout(defineRow);

    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* exprRow = new QHBoxLayout;
    fVariable = new QComboBox(right);
    fVariable->setMinimumWidth(110);
    fExpression = new QLineEdit(right);
    fExpression->setPlaceholderText("e.g. very slow or fast");
    auto* evaluate = new QPushButton("Evaluate", right);
    auto* clear = new QPushButton("Clear", right);
    exprRow->addWidget(fVariable);
    exprRow->addWidget(fExpression, 1);
    exprRow->addWidget(evaluate);
    exprRow->addWidget(clear);
    rightLayout->addLayout(exprRow);
    fPlot = new TFuzzyPlot(right);
    rightLayout->addWidget(fPlot, 1);
    fResults = new QListWidget(right);
    fResults->setMaximumHeight(110);
    rightLayout->addWidget(fResults);
    split->addWidget(left);
    split->addWidget(right);
    // The right pane, with the plot, gets twice the stretch.
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
    fStatus = new QLabel(this);
    layout->addWidget(fStatus);

    connect(define, &QPushButton::clicked, this, [this] { DefineFromText(); });
    connect(load, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, "Load fuzzy variables", QString(),
                                                          "Fuzzy variables (*.fzy *.clp *.ie *.txt);;All files (*)");
        if (!file.isEmpty()) LoadFile(file);
    });
    connect(evaluate, &QPushButton::clicked, this, [this] { EvaluateExpression(); });
    // Pressing Enter in the expression box evaluates, just as the button does.
    connect(fExpression, &QLineEdit::returnPressed, this, [this] { EvaluateExpression(); });
    // Clear drops every result and redraws only the chosen variable's terms.
    connect(clear, &QPushButton::clicked, this, [this] {
        fResults->clear();
        VariableChosen();
    });
    // Results were evaluated over the previous variable, so switching variable drops them before
    // replotting.
    connect(fVariable, &QComboBox::currentTextChanged, this, [this] {
        fResults->clear();
        VariableChosen();
    });
    resize(900, 440);
    // Reads the example text, so the window opens with its variables listed and the first one
    // plotted.
    DefineFromText();
}

void TfrmFuzzyCalculator::ShowError(const QString& text) {
    fStatus->setText(text);
    // The red style stays until a later success resets it.
    fStatus->setStyleSheet("color: #b00000");
}

bool TfrmFuzzyCalculator::DefineFromText() {
    try {
        // On failure the combo box, results and plot are left as they were; Define keeps the old
        // variables.
        fCalc.Define(fDefinition->toPlainText().toStdString());
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
        return false;
    }
    const QString keep = fVariable->currentText();
    QSignalBlocker block(fVariable);
    fVariable->clear();
    for (const std::string& name : fCalc.VariableNames()) fVariable->addItem(QString::fromStdString(name));
    // If the previous choice is gone, the combo stays on the first name added.
    if (fVariable->findText(keep) >= 0) fVariable->setCurrentText(keep);
    fStatus->setStyleSheet({});
    fStatus->setText(QString("%1 variable(s) defined").arg(fVariable->count()));
    // Results are dropped because redefining may have changed the variables' terms.
    fResults->clear();
    VariableChosen();
    return true;
}

bool TfrmFuzzyCalculator::LoadFile(const QString& fileName) {
    QFile f(fileName);
    // If the file cannot be opened, the definition box keeps its text.
    if (!f.open(QIODevice::ReadOnly)) {
        ShowError(fileName + ": " + f.errorString());
        return false;
    }
    fDefinition->setPlainText(QString::fromUtf8(f.readAll()));
    return DefineFromText();
}

void TfrmFuzzyCalculator::VariableChosen() {
    std::vector<TFuzzyPlot::TCurve> curves;
    const TFuzzyVariable* v = fCalc.Variable(fVariable->currentText().toStdString());
    // With no variable chosen the plot is emptied, but its previous range is kept.
    if (!v) {
        fPlot->SetCurves({});
        return;
    }
    fPlot->SetRange(v->Minimum(), v->Maximum(), QString::fromStdString(v->Units()));
    for (const auto& term : v->Items()) {
        TFuzzyPlot::TCurve c;
        c.Name = QString::fromStdString(term->Name());
        for (int i = 0; i < term->Values().Count(); ++i)
            c.Points.emplace_back(term->Values().X(i), term->Values().Y(i));
        curves.push_back(std::move(c));
    }
    for (int i = 0; i < fResults->count(); ++i) {
        const QVariant data = fResults->item(i)->data(Qt::UserRole);
        TFuzzyPlot::TCurve c;
        c.Name = fResults->item(i)->data(Qt::UserRole + 1).toString();
        c.Result = true;
        c.Marker = fResults->item(i)->data(Qt::UserRole + 2).toDouble();
        const QVariantList pts = data.toList();
        // Pairs the flat list back into points; a trailing unpaired value is ignored.
        for (int k = 0; k + 1 < pts.size(); k += 2) c.Points.emplace_back(pts[k].toDouble(), pts[k + 1].toDouble());
        curves.push_back(std::move(c));
    }
    fPlot->SetCurves(std::move(curves));
}

bool TfrmFuzzyCalculator::EvaluateExpression() {
    const QString expression = fExpression->text().trimmed();
    // An empty expression does nothing and shows no message.
    if (expression.isEmpty()) return false;
    TFuzzyResult r;
    try {
        // An empty or unknown variable name raises the calculator's "Unknown fuzzy variable"
        // error, which is shown in the status label.
        r = fCalc.Evaluate(fVariable->currentText().toStdString(), expression.toStdString());
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
        return false;
    }
    auto* item = new QListWidgetItem(QString("%1: centre of gravity %2, mean of maxima %3")
                                         .arg(expression)
                                         .arg(r.CenterOfGravity, 0, 'f', 4)
                                         .arg(r.MeanOfMaxima, 0, 'f', 4));
    QVariantList pts;
    // A QVariantList can be stored in item data, so the points are flattened to x1, y1, x2, y2 and
    // so on.
    for (const auto& [x, y] : r.Points) pts << x << y;
    item->setData(Qt::UserRole, pts);
    item->setData(Qt::UserRole + 1, expression);
    item->setData(Qt::UserRole + 2, r.CenterOfGravity);
    fResults->addItem(item);
    fStatus->setStyleSheet({});
    fStatus->setText(item->text());
    VariableChosen();
    return true;
}

void TfrmFuzzyCalculator::ShowExample() {
    fDefinition->setPlainText(TFuzzyCalculator::ExampleText);
    DefineFromText();
    // If speed was not already chosen, this change fires currentTextChanged, which clears the
    // results before the examples are added.
    fVariable->setCurrentText("speed");
    // Each expression is evaluated in turn, leaving two results in the list and on the plot.
    for (const char* e : {"very slow", "somewhat fast and not slow"}) {
        fExpression->setText(e);
        EvaluateExpression();
    }
}

}  // namespace ie
