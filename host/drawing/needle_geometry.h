// Where a needle points: its calibration table turned into angles about its pivot, and read as
// a dial that repeats every turn.
#pragma once

#include "host_contract.h"

#include <span>
#include <vector>

namespace host {

// The value of one whole turn of a dial whose rows cover `value_span` in `angle_span` radians:
// the proportion taken to two significant figures, or 0 when there is none (a span that is not
// positive, or not finite).
//
// Calibration points are whole pixels about 100 pixels from the pivot, so the direction of
// each is known to a degree or two, and so is the share of a turn the rows cover; the turn
// they imply is off by a few hundredths (an altimeter's rows 0 and 500, 175.8 degrees apart,
// imply 1024 feet a turn). A dial's value per turn is a round number (1000 feet, 360 degrees,
// 12 hours, 60 minutes), which two significant figures recover.
double turn_value(double value_span, double angle_span);

// Angles are in radians on the screen, measured from pointing right and growing clockwise
// (the screen's y axis points down), so that a bitmap drawn pointing right is turned by
// exactly this angle.
class NeedleCalibration {
  public:
    // `pivot` is the needle's position on the gauge; `rows` its calibration table. Needs at
    // least one row.
    NeedleCalibration(PIXPOINT pivot, std::span<const NONLINEARITY> rows);

    // The angle at which the needle points for `value`. Whole turns are left out: for a
    // value beyond the table the angle lies within the table's turn, where the needle points
    // the same way.
    double angle(double value) const;

    // Each row's angle, unwrapped.
    const std::vector<double>& row_angles() const { return angles_; }
    // The value of one whole turn of the dial (see turn_value); 0 for a table of one row or
    // whose values do not rise, which repeats nothing.
    double turn() const { return turn_; }

  private:
    double within_table(double value) const;

    std::vector<double> values_;
    std::vector<double> angles_;
    double turn_ = 0.0;
};

} // namespace host
