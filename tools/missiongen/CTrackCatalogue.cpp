#include "tools/missiongen/CTrackCatalogue.h"

namespace missiongen {

namespace {

// Paint indices of CCarFactory::paints(). Each mission's cars wear paints that stand out from its
// ground and sky: the race standings are written in them.
enum { Red, Blue, Yellow, Green, Orange, Purple, White, Teal };

SCarEntry car(const char* name, ECarStyle style, int paint, float maxVelocity, float maxEngineForce,
              bool player = false)
{
    SCarEntry c;
    c.name = name;
    c.style = style;
    c.paint = paint;
    c.player = player;
    c.maxVelocity = maxVelocity;
    c.maxEngineForce = maxEngineForce;
    return c;
}

// A track drawn with its start at the bottom heading east, mirrored first when asked (it then
// runs the other way round) and turned by quarter turns anticlockwise seen from above: each
// mission starts in its own place and heading.
std::vector<contentkit::SVec2> placed(std::vector<contentkit::SVec2> points, int quarterTurns, bool mirrored = false)
{
    for (contentkit::SVec2& p : points) {
        if (mirrored)
            p.x = -p.x;
        for (int t = 0; t < quarterTurns; ++t)
            p = {-p.y, p.x};
    }
    return points;
}

std::vector<STrackDesign> build()
{
    std::vector<STrackDesign> all;
    STrackDesign d;

    // 1: a wide, gentle loop through low dunes; three slow buggies to beat.
    d = STrackDesign();
    d.number = 1;
    d.name = "Dune Sprint";
    d.landscape = ELandscape::Dunes;
    d.seed = 101;
    d.controlPoints = {{0, -190},  {90, -190},  {175, -165},  {222, -95},   {215, -10},  {168, 50},
                       {176, 122}, {130, 188},  {40, 196},    {-30, 150},   {-102, 172}, {-176, 150},
                       {-218, 80}, {-222, -10}, {-202, -100}, {-150, -170}, {-80, -190}};
    d.width = 18.0f;
    d.terrainSize = 680.0f;
    d.maxGrade = 0.06f;
    d.relief = 0.8f;
    d.laps = 3;
    d.items = 6;
    d.cars = {car("Player", ECarStyle::Buggy, Red, 140.0f, 2800.0f, true),
              car("Sandy", ECarStyle::Buggy, Blue, 83.0f, 2300.0f),
              car("Dusty", ECarStyle::Buggy, Purple, 87.0f, 2400.0f),
              car("Scorpion", ECarStyle::Buggy, Green, 91.0f, 2400.0f)};
    all.push_back(d);

    // 2: down in a red canyon: a chicane and an S between sheer walls.
    d = STrackDesign();
    d.number = 2;
    d.name = "Red Canyon";
    d.landscape = ELandscape::Canyon;
    d.seed = 202;
    d.controlPoints = placed({{0, -210},   {100, -210}, {190, -180}, {222, -100}, {215, 0},     {225, 100},   {200, 190},
                       {130, 218},  {75, 172},   {62, 82},    {30, 12},    {-30, 12},    {-62, 82},    {-75, 172},
                       {-130, 218}, {-200, 190}, {-225, 100}, {-215, 0},   {-222, -100}, {-190, -180}, {-100, -210}}, 2);
    d.width = 16.0f;
    d.terrainSize = 720.0f;
    d.maxGrade = 0.07f;
    d.relief = 1.0f;
    d.laps = 3;
    d.items = 6;
    d.shadowType = "Normal";
    d.cars = {car("Player", ECarStyle::Rally, Blue, 150.0f, 3000.0f, true),
              car("Mesa", ECarStyle::Rally, Teal, 94.0f, 2600.0f),
              car("Coyote", ECarStyle::Rally, Yellow, 96.5f, 2600.0f),
              car("Ridge", ECarStyle::Buggy, White, 98.5f, 2600.0f)};
    all.push_back(d);

    // 3: a rally through the pine woods, one long lap against the clock, over and round wooded
    // hills (about 25 m from the lowest point of the lap to the highest).
    d = STrackDesign();
    d.number = 3;
    d.name = "Pinewood Rally";
    d.landscape = ELandscape::Forest;
    d.seed = 303;
    d.controlPoints = placed({{0, -280},  {100, -280}, {200, -255}, {265, -190},  {250, -110},  {180, -80},   {110, -110},
                       {40, -80},  {20, -10},   {80, 40},    {170, 20},    {250, 60},    {270, 150},   {220, 230},
                       {130, 270}, {40, 240},   {-30, 270},  {-120, 275},  {-200, 240},  {-260, 170},  {-240, 90},
                       {-170, 60}, {-110, 0},   {-160, -70}, {-240, -110}, {-270, -190}, {-210, -260}, {-110, -280}}, 1, true);
    d.width = 14.0f;
    d.terrainSize = 780.0f;
    d.maxGrade = 0.11f;
    d.relief = 1.7f;
    d.rally = true;
    d.laps = 1;
    d.items = 6;
    // Reference times from a clean drive: the race tests' autopilot, on the player's keys, needs
    // 90.6 s. The fastest reference is 8 % over it: a clean drive wins, a slow one (116 s)
    // does not, and nearly three driving styles in four of the difficulty bench win.
    d.rallyTimes = {97800, 110000, 125000};
    d.cars = {car("Player", ECarStyle::Rally, Orange, 150.0f, 3000.0f, true)};
    all.push_back(d);

    // 4: a rally over black lava fields below a smoking volcano, two laps, snaking through the middle.
    d = STrackDesign();
    d.number = 4;
    d.name = "Ash Ridge Rally";
    d.landscape = ELandscape::Volcanic;
    d.seed = 606;
    d.controlPoints = placed({{0, -240},   {90, -240},  {180, -215},  {235, -140},  {245, -40},  {220, 60},
                               {240, 160},  {190, 240},  {90, 255},    {-10, 235},   {-60, 170},  {-40, 100},
                               {20, 60},    {40, 0},     {0, -60},     {-90, -40},   {-140, 20},  {-160, 100},
                               {-180, 170}, {-222, 212}, {-266, 188},  {-274, 120},  {-262, 40},  {-250, -80},
                               {-210, -180}, {-130, -235}, {-60, -240}}, 1);
    d.width = 13.0f;
    d.terrainSize = 760.0f;
    d.maxGrade = 0.12f;
    d.relief = 1.4f;
    d.rally = true;
    d.laps = 2;
    d.items = 6;
    d.shadowType = "Normal";
    // As for the pine woods: the autopilot needs 152.7 s here, in the sanitized build too; the
    // fastest reference is 7 s over it, as on the pine woods, so a clean drive wins and a poor
    // one does not.
    d.rallyTimes = {160000, 185000, 216000};
    d.cars = {car("Player", ECarStyle::Truck, White, 135.0f, 3140.0f, true)};
    all.push_back(d);

    // 5: fast savanna sweepers past the acacias, over rolling hills, a mixed field.
    d = STrackDesign();
    d.number = 5;
    d.name = "Savanna Loop";
    d.landscape = ELandscape::Savanna;
    d.seed = 505;
    d.controlPoints = placed({{0, -220},   {120, -220}, {215, -190}, {250, -110},  {200, -20},
                       {140, 60},   {90, 150},   {30, 220},   {-50, 232},   {-110, 182},
                       {-150, 100}, {-215, 20},  {-250, -80}, {-220, -180}, {-120, -220}}, 0, true);
    d.width = 14.0f;
    d.terrainSize = 740.0f;
    d.maxGrade = 0.1f;
    d.relief = 1.5f;
    d.laps = 4;
    d.items = 9;
    d.cars = {car("Player", ECarStyle::Buggy, Blue, 155.0f, 3000.0f, true),
              car("Impala", ECarStyle::Buggy, Red, 109.0f, 2800.0f),
              car("Kudu", ECarStyle::Rally, Green, 113.0f, 2900.0f),
              car("Rhino", ECarStyle::Truck, Purple, 115.0f, 3000.0f)};
    all.push_back(d);

    // 6: snow fields, trucks on their big wheels: a rounded triangle with one long diagonal.
    d = STrackDesign();
    d.number = 6;
    d.name = "Snowfield Run";
    d.landscape = ELandscape::Snow;
    d.seed = 404;
    d.controlPoints = placed({{0, -210},   {100, -210}, {190, -190}, {235, -130}, {220, -60},  {160, 20},
                               {90, 110},   {30, 200},   {-30, 235},  {-90, 215},  {-120, 150}, {-150, 70},
                               {-200, 0},   {-235, -80}, {-215, -160}, {-160, -205}, {-90, -210}}, 3);
    d.width = 15.0f;
    d.terrainSize = 720.0f;
    d.maxGrade = 0.08f;
    d.relief = 1.0f;
    d.laps = 3;
    d.items = 6;
    d.cars = {car("Player", ECarStyle::Truck, Red, 130.0f, 3000.0f, true),
              car("Yeti", ECarStyle::Truck, Purple, 98.0f, 3430.0f),
              car("Glacier", ECarStyle::Truck, Blue, 100.0f, 3430.0f),
              car("Avalanche", ECarStyle::Truck, Teal, 102.0f, 3500.0f)};
    all.push_back(d);

    // 7: autumn hills: steeper climbs and tighter bends, rivals that take the bends better.
    d = STrackDesign();
    d.number = 7;
    d.name = "Autumn Hills";
    d.landscape = ELandscape::Autumn;
    d.seed = 707;
    d.controlPoints = placed({{0, -250},  {95, -250}, {180, -225}, {235, -160},  {200, -100},  {125, -120},
                       {60, -80},  {80, -10},  {170, 0},    {245, 50},    {250, 140},   {185, 190},
                       {110, 160}, {50, 210},  {-30, 250},  {-120, 240},  {-170, 175},  {-120, 110},
                       {-150, 40}, {-230, 20}, {-255, -60}, {-230, -150}, {-160, -225}, {-80, -250}}, 2, true);
    d.width = 13.0f;
    d.terrainSize = 760.0f;
    d.maxGrade = 0.11f;
    d.relief = 1.35f;
    d.laps = 3;
    d.items = 9;
    d.cars = {car("Player", ECarStyle::Rally, Blue, 160.0f, 3200.0f, true),
              car("Maple", ECarStyle::Rally, Teal, 95.0f, 3000.0f),
              car("Oak", ECarStyle::Rally, Yellow, 98.0f, 3000.0f),
              car("Chestnut", ECarStyle::Truck, Green, 92.0f, 3070.0f)};
    all.push_back(d);

    // 8: the final: a narrow mountain pass with hairpins under snowy peaks.
    d = STrackDesign();
    d.number = 8;
    d.name = "Summit Pass";
    d.landscape = ELandscape::Alpine;
    d.seed = 808;
    d.controlPoints = placed({{0, -265},  {100, -265}, {190, -245},  {245, -190},  {240, -140},  {200, -120}, {120, -120},
                       {20, -120}, {-80, -120}, {-101, -111}, {-110, -90},  {-101, -69},  {-80, -60},  {20, -60},
                       {120, -60}, {141, -51},  {150, -30},   {141, -9},    {120, 0},     {20, 0},     {-80, 0},
                       {-101, 9},  {-110, 30},  {-101, 51},   {-80, 60},    {20, 60},     {110, 60},   {190, 70},
                       {240, 120}, {230, 200},  {150, 240},   {40, 255},    {-80, 250},   {-180, 235}, {-245, 180},
                       {-260, 90}, {-245, 0},   {-255, -100}, {-230, -190}, {-170, -245}, {-90, -265}}, 1);
    d.width = 12.0f;
    d.terrainSize = 780.0f;
    d.maxGrade = 0.12f;
    d.relief = 1.0f;
    d.laps = 3;
    d.items = 9;
    d.shadowType = "Normal";
    d.cars = {car("Player", ECarStyle::Rally, Yellow, 165.0f, 3300.0f, true),
              car("Edelweiss", ECarStyle::Rally, Orange, 106.0f, 3200.0f),
              car("Chamois", ECarStyle::Buggy, Red, 109.5f, 3200.0f),
              car("Ibex", ECarStyle::Rally, Green, 112.5f, 3300.0f)};
    all.push_back(d);
    return all;
}

} // namespace

const std::vector<STrackDesign>& CTrackCatalogue::designs()
{
    static const std::vector<STrackDesign> kDesigns = build();
    return kDesigns;
}

} // namespace missiongen
