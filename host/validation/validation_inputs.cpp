// The input checks: hostile host values and named-variable writes, clicks everywhere on and
// around the gauge, and text buffers of every small size.
#include "module_resources.h"
#include "records_report.h"
#include "validation_checks.h"
#include "validation_harness.h"

#if defined(PANELHOST_DRAWS)
#include "font_library.h"
#include "gauge_renderer.h"
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

namespace host::validation {

namespace {

using limits = std::numeric_limits<double>;

const double hostile_value_table[] = {
    limits::quiet_NaN(),
    limits::infinity(),
    -limits::infinity(),
    1e308,
    -1e308,
    limits::max(),
    limits::min(),
    limits::denorm_min(),
    -limits::denorm_min(),
    -0.0,
    0.0,
    2147483648.0,       // 2^31
    -2147483649.0,      // below the smallest 32-bit integer
    4294967296.0,       // 2^32
    16777217.0,         // 2^24 + 1, the first whole number a float does not hold
    9007199254740993.0, // 2^53 + 1
    1e15,
    -1e-50,
    0.5,
    -1.0,
    50.0,
    359.5,
    5640.0,
};

const std::int32_t hostile_named_table[] = {
    0,
    1,
    -1,
    2,
    std::numeric_limits<std::int32_t>::min(),
    std::numeric_limits<std::int32_t>::max(),
    59,
    60,
    61,
    75,
    5639,
    5640,
    10000,
};

void set_every_token(HostServices& services, const std::set<std::uint32_t>& tokens, double value) {
    for (const std::uint32_t token : tokens) {
        services.set_variable(token, value);
    }
}

std::string value_text(double value) {
    char text[32];
    // 17 significant digits tell any two doubles apart, so two values that differ never print
    // alike in a fault.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Draws the frames that the value checks ask for, where this build of the host draws. A gauge
// that cannot be drawn at all is one fault; its values are checked all the same.
class FrameDrawer {
  public:
#if defined(PANELHOST_DRAWS)
    // With `enabled` false, or if any part fails to build, renderer_ stays null and draw does
    // nothing. A failure to build is reported once, here.
    FrameDrawer(const GaugeModule& module, CheckResult& result, bool enabled = true)
        : result_(result) {
        if (!enabled) {
            return;
        }
        try {
            fonts_ = std::make_unique<FontLibrary>(find_font_config());
            resources_ = std::make_unique<ModuleResources>(module);
            renderer_ = std::make_unique<GaugeRenderer>(module, *resources_, *fonts_);
        } catch (const std::exception& error) {
            result_.fault(std::string("cannot draw the gauge: ") + error.what());
        }
    }

    void draw(const GaugeInstance& instance, const std::string& context) {
        if (renderer_ == nullptr) {
            return;
        }
        try {
            // Each failed draw is its own fault; the value checks go on after it.
            renderer_->draw(instance, 1);
            result_.count("frames drawn");
        } catch (const std::exception& error) {
            result_.fault(context + ": drawing failed: " + error.what());
        }
    }

  private:
    CheckResult& result_;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<ModuleResources> resources_;
    std::unique_ptr<GaugeRenderer> renderer_;
#else
    FrameDrawer(const GaugeModule&, CheckResult&, bool = true) {}
    void draw(const GaugeInstance&, const std::string&) {}
#endif
};

} // namespace

std::span<const double> hostile_values() {
    return hostile_value_table;
}

std::span<const std::int32_t> hostile_named_values() {
    return hostile_named_table;
}

std::uint64_t Inputs::below(std::uint64_t bound) {
    // The bound must be positive. random_writes checks that names is not empty before calling
    // below(names.size()).
    return std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(random_);
}

double Inputs::host_value() {
    // Half the draws come from the hostile table, a quarter are uniform in [-1e4, 1e4), and a
    // quarter are a random 64-bit pattern, which can itself be a NaN, an infinity or a subnormal.
    switch (below(4)) {
    case 0:
    case 1:
        return hostile_value_table[below(std::size(hostile_value_table))];
    case 2:
        return std::uniform_real_distribution<double>(-1e4, 1e4)(random_);
    default:
        return std::bit_cast<double>(random_());
    }
}

std::int32_t Inputs::named_value() {
    // Half the draws come from the table, the rest are any 32-bit pattern, including negatives.
    if (below(2) == 0) {
        return hostile_named_table[below(std::size(hostile_named_table))];
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(random_()));
}

std::int32_t Inputs::service_id() {
    // Drawn from the whole 32-bit range, not just defined services.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(random_()));
}

namespace {

// What the gauge showed after one panel update of the value checks.
struct Observation {
    std::string context;
    std::vector<ElementResult> elements;
    std::vector<std::pair<std::string, std::int32_t>> named;
};

bool same_value(double a, double b) {
    // NaN never equals itself, so two NaNs count as the same; 0.0 and -0.0 compare equal, so the
    // sign of zero is not compared.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The value checks at one x87 precision. Returns the check's result and, in `observations`,
// what the gauge showed after each panel update; `emulated` tells whether the module runs on
// the emulator. Frames are drawn where `draw_frames`.
CheckResult run_values(const Settings& settings, std::uint16_t control_word, bool draw_frames,
                       std::vector<Observation>& observations, bool& emulated) {
    CheckResult result{.name = "hostile values"};
    HostServices services;
    // The precision is set before the harness loads the module, so loading and every call run at
    // it.
    services.set_x87_control_word(control_word);
    Harness harness(settings.module, services, result);
    emulated = harness.module().emulated();
    FrameDrawer drawer(harness.module(), result, draw_frames);
    GaugeInstance& gauge = harness.add_instance();
    // Install, initialize and one frame come first, so tokens_read already includes the tokens
    // looked up in that first frame.
    harness.send(gauge, PANEL_SERVICE_PRE_INSTALL);
    harness.send(gauge, PANEL_SERVICE_PRE_INITIALIZE);
    harness.frame(gauge);
    const std::set<std::uint32_t> tokens = harness.tokens_read();
    std::vector<std::string> names;
    for (const NamedVariable& var : services.named_variables()) {
        names.push_back(var.name);
    }
    result.figure("host variables read", tokens.size());
    result.figure("named variables", names.size());

    const auto observe = [&](const std::string& context) {
        // Copies the results and reads each published named variable, in the order named_variables
        // returns them, so runs at two precisions can be compared update by update.
        Observation& seen = observations.emplace_back(
            Observation{.context = context, .elements = gauge.results(), .named = {}});
        for (const NamedVariable& var : services.named_variables()) {
            seen.named.emplace_back(var.name, *var.address);
        }
    };
    // Every frame with every host variable at one hostile value is drawn; of the others, one in
    // every `drawn_frame_every`.
    int frames = 0;
    const auto draw = [&](const std::string& context, bool always) {
        const int every = settings.level.drawn_frame_every;
        // Short-circuit evaluation means frames only advances for frames that are not always
        // drawn. With every = 4, the 4th, 8th, 12th and later such frames are drawn.
        if (always || (every > 0 && ++frames % every == 0)) {
            drawer.draw(gauge, context);
        }
    };
    const auto frame = [&](const std::string& context, bool always_drawn = false) {
        harness.set_context(context);
        harness.frame(gauge);
        observe(context);
        draw(context, always_drawn);
        result.count("panel updates");
    };

    // First, every token at once at each hostile value, all of these frames drawn.
    for (const double value : hostile_values()) {
        set_every_token(services, tokens, value);
        frame("every host variable " + value_text(value), true);
    }
    // Then each token alone at each hostile value, with all other tokens reset to 1.0 so only one
    // input is hostile.
    for (const std::uint32_t token : tokens) {
        for (const double value : hostile_values()) {
            set_every_token(services, tokens, 1.0);
            services.set_variable(token, value);
            frame("host variable " + std::to_string(token) + " " + value_text(value));
        }
    }
    // Named writes are not undone, so each frame also sees what the earlier writes left behind.
    for (const std::string& name : names) {
        for (const std::int32_t value : hostile_named_values()) {
            harness.write_named(name, value);
            frame("\"" + name + "\" written as " + std::to_string(value));
            result.count("named writes");
        }
    }

    // Random frames: host values and named-variable writes drawn at random, the writes made
    // between any two of the gauge's calls.
    Inputs inputs(settings.seed);
    const auto random_writes = [&] {
        // Between 0 and 2 writes, and none at all when the gauge publishes no names.
        for (std::uint64_t n = names.empty() ? 0 : inputs.below(3); n > 0; --n) {
            harness.write_named(names[inputs.below(names.size())], inputs.named_value());
            result.count("named writes");
        }
    };
    // Inputs is seeded from settings.seed, so a run at each precision draws the same sequence, and
    // its observations line up with the reference run's.
    for (int i = 0; i < settings.level.random_frames; ++i) {
        for (const std::uint32_t token : tokens) {
            services.set_variable(token, inputs.host_value());
        }
        const std::string context = "random panel update " + std::to_string(i + 1);
        harness.set_context(context);
        random_writes();
        harness.send(gauge, PANEL_SERVICE_PRE_UPDATE);
        random_writes();
        harness.update(gauge);
        random_writes();
        harness.send(gauge, PANEL_SERVICE_PRE_DRAW);
        observe(context);
        draw(context, false);
        result.count("panel updates");
    }
    // The context is cleared so faults from the kill are not tied to the last random update.
    harness.set_context({});
    harness.send(gauge, PANEL_SERVICE_PRE_KILL);
    return result;
}

// The first difference between what the gauge showed at two precisions, empty when none.
std::string difference(const Observation& a, const Observation& b, int a_bits, int b_bits) {
    const auto at = [&](const std::string& what, const std::string& a_text,
                        const std::string& b_text) {
        return a.context + ": " + what + " is " + a_text + " at " + std::to_string(a_bits) +
               "-bit precision, " + b_text + " at " + std::to_string(b_bits) + "-bit";
    };
    // Compared only up to the shorter list; a difference in count is reported by check_values.
    for (std::size_t i = 0; i < a.elements.size() && i < b.elements.size(); ++i) {
        const ElementResult& x = a.elements[i];
        const ElementResult& y = b.elements[i];
        const std::string element = "element " + std::to_string(i + 1);
        // Only the first value_count values of a's element are compared.
        for (int v = 0; v < x.value_count; ++v) {
            if (!same_value(x.values[static_cast<std::size_t>(v)],
                            y.values[static_cast<std::size_t>(v)])) {
                return at(element + " value " + std::to_string(v + 1),
                          value_text(x.values[static_cast<std::size_t>(v)]),
                          value_text(y.values[static_cast<std::size_t>(v)]));
            }
        }
        if (x.text != y.text) {
            return at(element + "'s text", "\"" + x.text + "\"", "\"" + y.text + "\"");
        }
        if (x.flags != y.flags) {
            return at(element + "'s draw flags", hex(x.flags, 8), hex(y.flags, 8));
        }
    }
    for (std::size_t i = 0; i < a.named.size() && i < b.named.size(); ++i) {
        if (a.named[i] != b.named[i]) {
            return at("\"" + a.named[i].first + "\"", std::to_string(a.named[i].second),
                      std::to_string(b.named[i].second));
        }
    }
    return {};
}

} // namespace

std::vector<CheckResult> check_values(const Settings& settings) {
    // At the Windows default first; a module on the emulator then at the two other precisions,
    // whose results must not differ from it.
    std::vector<Observation> reference;
    bool emulated = false;
    // The reference run is at 53 bits, the only run that draws frames.
    CheckResult result = run_values(settings, x87_control_word_53, true, reference, emulated);
    // A module that is not on the emulator is run at this one precision only.
    if (!emulated) {
        return {result};
    }
    CheckResult same{.name = "the same results at x87 precisions of 24, 53 and 64 bits"};
    const int reference_bits = x87_precision_bits(x87_control_word_53);
    for (const std::uint16_t control_word : {x87_control_word_24, x87_control_word_64}) {
        const int bits = x87_precision_bits(control_word);
        std::vector<Observation> observed;
        const CheckResult run = run_values(settings, control_word, false, observed, emulated);
        // Faults from the other runs are added to the main result, tagged with their precision.
        for (const std::string& fault : run.faults) {
            result.fault("at " + std::to_string(bits) + "-bit precision: " + fault);
        }
        // Faults past the kept few are added to the count without their text.
        result.fault_count += run.fault_count - run.faults.size();
        // A different number of updates is one fault; the updates present in both runs are still
        // compared.
        if (observed.size() != reference.size()) {
            same.fault(std::to_string(observed.size()) + " panel updates at " +
                       std::to_string(bits) + "-bit precision, " +
                       std::to_string(reference.size()) + " at " + std::to_string(reference_bits) +
                       "-bit");
        }
        const std::string differ =
            "panel updates that differ at " + std::to_string(bits) + "-bit precision";
        // Creates the figure at 0 so a report shows it even when nothing differs.
        same.count(differ, 0);
        for (std::size_t i = 0; i < observed.size() && i < reference.size(); ++i) {
            if (const std::string differs =
                    difference(reference[i], observed[i], reference_bits, bits);
                !differs.empty()) {
                same.fault(differs);
                same.count(differ);
            }
        }
    }
    same.figure("panel updates compared", reference.size());
    return {result, same};
}

std::vector<CheckResult> check_clicks(const Settings& settings) {
    CheckResult result{.name = "clicks"};
    HostServices services;
    Harness harness(settings.module, services, result);
    GaugeInstance& gauge = harness.add_instance();
    harness.send(gauge, PANEL_SERVICE_PRE_INSTALL);
    harness.send(gauge, PANEL_SERVICE_PRE_INITIALIZE);
    harness.frame(gauge);

    // The gauge's size is its face's; where the face cannot be read, the extent of its click
    // areas.
    int width = 0;
    int height = 0;
    std::vector<PIXBOX> boxes;
    // Only child rectangles count as click areas; the size is the farthest right and bottom edge
    // among them.
    for (const MOUSERECT* rect : harness.module().mouse_rects()) {
        if (rect->rect_type == MOUSE_RECT_CHILD) {
            boxes.push_back(rect->box);
            width = std::max(width, rect->box.x + rect->box.width);
            height = std::max(height, rect->box.y + rect->box.height);
        }
    }
    const ModuleResources resources(harness.module());
    // If the first element's bitmap can be read, its size replaces the size taken from the click
    // areas.
    if (const Bitmap* face =
            resources.bitmap(harness.module().elements()[0].element->resource_id)) {
        width = face->width;
        height = face->height;
    }
    result.figure("click areas", boxes.size());

    int clicks = 0;
    const auto click = [&](int x, int y, int repeats) {
        const ClickResult clicked = harness.click(gauge, x, y, repeats);
        result.count("points clicked");
        result.count("mouse function calls", static_cast<std::uint64_t>(clicked.calls));
        // A panel update every 64 clicks mixes updates in among the clicks.
        if (++clicks % 64 == 0) {
            harness.frame(gauge);
        }
    };
    constexpr int margin = 8;
    const int step = settings.level.click_step;
    // With width 100, margin 8 and step 1, x runs from -8 to 107, which is 116 columns per row.
    for (int y = -margin; y < height + margin; y += step) {
        for (int x = -margin; x < width + margin; x += step) {
            click(x, y, 0);
        }
    }
    // Each box's edges from both sides, its middle, and a held button at its middle.
    for (const PIXBOX& box : boxes) {
        // Five x and five y positions give 25 clicks per box. The last click, at the box's middle,
        // is made with 5 repeats.
        const int xs[] = {box.x - 1, box.x, box.x + box.width / 2, box.x + box.width - 1,
                          box.x + box.width};
        const int ys[] = {box.y - 1, box.y, box.y + box.height / 2, box.y + box.height - 1,
                          box.y + box.height};
        for (const int y : ys) {
            for (const int x : xs) {
                click(x, y, 0);
            }
        }
        click(box.x + box.width / 2, box.y + box.height / 2, 5);
    }
    harness.send(gauge, PANEL_SERVICE_PRE_KILL);
    result.figure("key events", harness.key_events());
    return {result};
}

std::vector<CheckResult> check_text(const Settings& settings) {
    CheckResult result{.name = "text buffers"};
    HostServices services;
    Harness harness(settings.module, services, result);
    constexpr std::uint32_t whole = 4096;
    // The 4096-byte reference instance gives each element's full text, which the small buffers
    // must match the start of.
    GaugeInstance& reference = harness.add_instance(whole);
    harness.send(reference, PANEL_SERVICE_PRE_INSTALL);
    harness.send(reference, PANEL_SERVICE_PRE_INITIALIZE);
    harness.frame(reference);

    std::vector<std::size_t> texts;
    const std::vector<ElementNode>& elements = harness.module().elements();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].element->element_type == ELEMENT_TYPE_STRING) {
            texts.push_back(i);
        }
    }
    result.figure("text elements", texts.size());
    // Without text elements there is nothing to compare, so only the reference is killed.
    if (texts.empty()) {
        harness.send(reference, PANEL_SERVICE_PRE_KILL);
        return {result};
    }
    std::vector<GaugeInstance*> small;
    // One instance per capacity from 1 to max_text_capacity. These instances only ever get element
    // updates.
    for (int capacity = 1; capacity <= settings.level.max_text_capacity; ++capacity) {
        small.push_back(&harness.add_instance(static_cast<std::uint32_t>(capacity)));
    }
    result.figure("buffer sizes", small.size());

    const std::set<std::uint32_t> tokens = harness.tokens_read();
    for (const double value : hostile_values()) {
        set_every_token(services, tokens, value);
        harness.set_context("every host variable " + value_text(value));
        harness.update(reference);
        for (std::size_t n = 0; n < small.size(); ++n) {
            const std::size_t capacity = n + 1;
            harness.update(*small[n]);
            for (const std::size_t i : texts) {
                const std::string& full = reference.results()[i].text;
                const std::string& written = small[n]->results()[i].text;
                // A buffer of n bytes must hold the first n - 1 bytes of the full text, leaving
                // room for the terminator. With full text "12.5" and 3 bytes, "12" is expected; 1
                // byte gives an empty string.
                if (written != full.substr(0, capacity - 1)) {
                    result.fault("every host variable " + value_text(value) + ": element " +
                                 std::to_string(i + 1) + " wrote \"" + written + "\" into " +
                                 std::to_string(capacity) + " bytes, not the start of \"" + full +
                                 "\"");
                }
                result.count("texts checked");
            }
        }
    }
    harness.set_context({});
    harness.send(reference, PANEL_SERVICE_PRE_KILL);
    return {result};
}

} // namespace host::validation
