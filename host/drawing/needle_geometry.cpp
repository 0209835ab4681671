#include "needle_geometry.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace host {

namespace {

constexpr double full_turn = 2.0 * std::numbers::pi;

// The direction from the pivot to a point. Both are whole pixels, so taking their centres
// changes nothing.
double direction(PIXPOINT pivot, PIXPOINT point) {
    return std::atan2(static_cast<double>(point.y) - pivot.y,
                      static_cast<double>(point.x) - pivot.x);
}

// The angle of `raw` that lies a fraction of a turn beyond `previous`: more than it, and at
// most one turn more.
double unwrapped_beyond(double previous, double raw) {
    double angle = raw + full_turn * (std::floor((previous - raw) / full_turn) + 1.0);
    if (angle <= previous) {
        angle += full_turn;
    }
    return angle;
}

} // namespace

double turn_value(double value_span, double angle_span) {
    if (!(value_span > 0.0) || !(angle_span > 0.0)) {
        return 0.0;
    }
    const double turn = value_span * full_turn / angle_span;
    if (!std::isfinite(turn) || !(turn > 0.0)) {
        return 0.0;
    }
    const double unit = std::pow(10.0, std::floor(std::log10(turn)) - 1.0);
    const double rounded = std::round(turn / unit) * unit;
    return std::isfinite(rounded) && rounded > 0.0 ? rounded : 0.0;
}

NeedleCalibration::NeedleCalibration(PIXPOINT pivot, std::span<const NONLINEARITY> rows) {
    if (rows.empty()) {
        throw std::invalid_argument("a needle needs at least one calibration point");
    }
    // The rows run clockwise in ascending value: each row's angle is taken as the one that
    // lies beyond the previous row's, so that the needle always turns clockwise from one row to
    // the next, by less than a full turn (by exactly one where two rows share a direction).
    for (const NONLINEARITY& row : rows) {
        const double raw = direction(pivot, row.point);
        values_.push_back(row.value);
        angles_.push_back(angles_.empty() ? raw : unwrapped_beyond(angles_.back(), raw));
    }
    turn_ = turn_value(values_.back() - values_.front(), angles_.back() - angles_.front());
}

double NeedleCalibration::within_table(double value) const {
    // Between two rows the angle is interpolated linearly; at or beyond an end it is that end
    // row's.
    const std::size_t count = values_.size();
    if (count == 1 || !(value > values_.front())) {
        return angles_.front();
    }
    if (!(value < values_.back())) {
        return angles_.back();
    }
    std::size_t segment = 0;
    for (std::size_t i = 1; i + 1 < count && values_[i] <= value; ++i) {
        segment = i;
    }
    const double from = values_[segment];
    const double to = values_[segment + 1];
    if (!(to > from)) {
        return angles_[segment + 1];
    }
    return angles_[segment] +
           (value - from) / (to - from) * (angles_[segment + 1] - angles_[segment]);
}

double NeedleCalibration::angle(double value) const {
    // A value that is not a number (NaN, or an infinity that has no direction) draws the
    // needle at its first row.
    if (!std::isfinite(value)) {
        return angles_.front();
    }
    const double first = values_.front();
    const double last = values_.back();
    if (turn_ == 0.0 || (value >= first && value <= last)) {
        return within_table(value);
    }
    // Beyond the table the dial repeats every turn: the value is taken whole turns back into
    // the turn that starts at the first row.
    double into_turn = std::fmod(value - first, turn_);
    if (!std::isfinite(into_turn)) {
        return angles_.front();
    }
    if (into_turn < 0.0) {
        into_turn += turn_;
    }
    const double reduced = first + into_turn;
    if (reduced <= last) {
        return within_table(reduced);
    }
    // Where the rows stop short of a turn, the last row and the first row a turn on are one
    // more pair of rows, the needle interpolated between them as between any two.
    const double next_first = first + turn_;
    const double fraction = std::fmin((reduced - last) / (next_first - last), 1.0);
    return angles_.back() + fraction * (angles_.front() + full_turn - angles_.back());
}

} // namespace host
