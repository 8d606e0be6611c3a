/*
 * Plays a battle on screen from its setup to its result. In the setup the handlers edit `played`
 * and redraw; Start then pays the keys, stores the battle and calls roll, while Resume reaches
 * roll from the stored text after a restart. From there update drives the stages: the strips move
 * while Rolling, endRound records a drop for each seat, Pause holds the picture, and after the
 * last round showResult settles the battle. Strip fills and drop identities come from streams
 * derived from the battle's seed, so a resumed battle starts at its first round with the same
 * streams.
 */
#include "game/BattlePanel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/CasesSort.h"
#include "game/Journal.h"
#include "game/Rarity.h"
#include "game/SavedState.h"
#include "localisation/LanguageManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/host/ChannelHost.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/SettingsStore.h"
#include "services/AudiosManager.h"
#include "services/Notice.h"

namespace cr {

void BattlePanel::describe(Describe<BattlePanel>& d) {
    d.required("cases", &BattlePanel::cases);
    d.required("panel", &BattlePanel::panel);
    d.required("setup", &BattlePanel::setup);
    d.field("casePicture", &BattlePanel::casePicture);
    d.field("caseText", &BattlePanel::caseText);
    d.field("botsText", &BattlePanel::botsText);
    d.field("roundsText", &BattlePanel::roundsText);
    d.field("modeText", &BattlePanel::modeText);
    d.field("costText", &BattlePanel::costText);
    d.required("rolling", &BattlePanel::rolling);
    d.field("roundText", &BattlePanel::roundText);
    d.field("seatBlocks", &BattlePanel::seatBlocks);
    d.field("strips", &BattlePanel::strips);
    d.field("markers", &BattlePanel::markers);
    d.required("results", &BattlePanel::results);
    d.field("winnerText", &BattlePanel::winnerText);
    d.field("resultRows", &BattlePanel::resultRows);
    d.op("Show", &BattlePanel::Show);
    d.op("ChangeCase", &BattlePanel::ChangeCase);
    d.op("ChangeBots", &BattlePanel::ChangeBots);
    d.op("ChangeRounds", &BattlePanel::ChangeRounds);
    d.op("ToggleMode", &BattlePanel::ToggleMode);
    d.op("Start", &BattlePanel::Start);
    d.op("Close", &BattlePanel::Close);
}
CASEROLL_COMPONENT(BattlePanel);

void BattleResume::describe(Describe<BattleResume>& d) { d.required("battle", &BattleResume::battle); }
CASEROLL_COMPONENT(BattleResume);

void BattleResume::update() {
    // The exchange sets `asked` on the first update whatever happens next, so a stored battle is
    // looked for once per component and not every frame.
    if (!std::exchange(asked, true) && battle) battle->Resume();
}

namespace {

// Null when the object, the named part or its Text is missing; callers test the result, so a
// layout may leave a part out.
Text* textOf(Object* o, const char* part) {
    Object* found = o ? o->find(part) : nullptr;
    return found ? found->getComponent<Text>() : nullptr;
}

std::string seatName(Engine& e, int32_t seat) {
    // Bots are numbered by their seat, so seat 1 is shown as bot 1.
    return seat == 0 ? LanguageManager::getLanguageText(e, BattlePanel::playerText)
                     : LanguageManager::getLanguageText(e, BattlePanel::botFormat, std::to_string(seat));
}

// The setup as `caseroll battle` takes it, to play the same battle again headless.
std::string commandOf(const Battle& b) {
    return "--case " + std::to_string(b.caseIndex) + " --bots " + std::to_string(b.bots) + " --rounds " +
           std::to_string(b.rounds) + " --mode " + std::string(Battle::modeName(b.mode)) + " --seed " +
           std::to_string(b.seed);
}

// Whether the opening of journal row `row` has its drop.
bool dropCounted(SettingsStore& s, size_t row) {
    const std::optional<JournalRow> r = JournalTable::of(s).row(row);
    return r && !r->item.empty();
}

// A total as the rules compare it, to the cent: a float of the sum would read 2.175 as 2.17.
std::string totalText(double total) { return moneyText(static_cast<float>(std::llround(total * 100) / 100.0)); }

// Runs `f` with the engine's draws taken from `stream`: the strip's fill and the drop's
// identity then come from the seat's own stream, as `caseroll battle` draws them.
template <class F>
void withStream(Engine& e, Random& stream, F f) {
    // Swapped and not copied: the stream keeps the place it reached for its next use, and the
    // engine's own source goes on afterwards as if `f` had drawn nothing. `f` has to draw through
    // the engine for this to work.
    std::swap(e.random(), stream);
    f();
    std::swap(e.random(), stream);
}

} // namespace

bool BattlePanel::open() const { return panel && panel->activeSelf(); }

void BattlePanel::Show() {
    // An open panel is left alone, so a second call cannot reset a battle being played. Strips and
    // markers are counted here because the rolling code indexes them by seat without a check.
    if (open() || !cases || cases->casesList.empty() || strips.size() < seatsMax || markers.size() < seatsMax) return;
    // Each visit starts from the defaults: case 0, one bot, one round, high mode.
    played = Battle{};
    stage = Stage::Setup;
    if (cases->caseViewPanel) cases->caseViewPanel->setActive(false);
    panel->setActive(true);
    showSetup();
}

void BattlePanel::ChangeCase(int32_t step) {
    if (playing()) return;
    const auto count = static_cast<int32_t>(cases->casesList.size());
    // The remainder of a negative number is negative in C++, hence the second step: with 5 cases,
    // going back from 0 gives -1, then 4. The count is not zero, since Show refuses an empty list.
    played.caseIndex = ((played.caseIndex + step) % count + count) % count;
    showSetup();
}

void BattlePanel::ChangeBots(int32_t step) {
    if (playing()) return;
    // Stops at the ends and does not wrap: a step up from 3 bots stays at 3.
    played.bots = std::clamp(played.bots + step, 1, Battle::maxBots);
    showSetup();
}

void BattlePanel::ChangeRounds(int32_t step) {
    if (playing()) return;
    played.rounds = std::clamp(played.rounds + step, 1, Battle::maxRounds);
    showSetup();
}

void BattlePanel::ToggleMode() {
    if (playing()) return;
    played.mode = played.mode == Battle::Mode::High ? Battle::Mode::Low : Battle::Mode::High;
    showSetup();
}

// Redraws the whole setup from `played`, so the handlers only change a value and call this.
// caseIndex must lie within casesList.
void BattlePanel::showSetup() {
    Engine& e = engine();
    const CasesSort::Case& c = cases->casesList[static_cast<size_t>(played.caseIndex)];
    setup->setActive(true);
    rolling->setActive(false);
    results->setActive(false);
    if (casePicture) casePicture->sprite = c.caseImage;
    if (caseText) caseText->text = LanguageManager::getLanguageText(e, c.caseName);
    if (botsText) botsText->text = LanguageManager::getLanguageText(e, botsFormat, std::to_string(played.bots));
    if (roundsText) roundsText->text = LanguageManager::getLanguageText(e, roundsFormat, std::to_string(played.rounds));
    if (modeText)
        modeText->text = LanguageManager::getLanguageText(e, played.mode == Battle::Mode::High ? highText : lowText);
    if (costText)
        costText->text =
            LanguageManager::getLanguageText(e, costFormat, std::to_string(played.keys())) + "   " +
            LanguageManager::getLanguageText(e, haveFormat, std::to_string(keyCount(e.settings(), played.caseIndex)));
}

void BattlePanel::Start() {
    Engine& e = engine();
    SettingsStore& s = e.settings();
    if (!open() || playing() || !played.valid()) return;
    // Checked before anything is drawn or spent: a battle of 3 rounds needs 3 keys of the chosen
    // case, however many bots play.
    if (keyCount(s, played.caseIndex) < played.keys()) {
        AudiosManager::play(e, "Info");
        Notice::post(e, LanguageManager::getLanguageText(e, fewKeysText, std::to_string(played.keys())));
        return;
    }
    // The battle's seed is a draw of the game's own random source.
    played.seed = static_cast<uint64_t>(e.random().range(0, INT32_MAX)) << 32 |
                  static_cast<uint64_t>(e.random().range(0, INT32_MAX));
    e.log().line("BattlePanel: " + commandOf(played));
    // Close loads the scene again after a battle, so the list's scroll position is put in
    // CasesSort's shared state beforehand.
    if (Object* scrolled = cases->scrolledContent()) CasesSort::shared(e).openedListAt = scrolled->rect.position;
    // The player's keys, a round each, are paid at once: each an opening with its journal row,
    // in the commit that stores the battle, so that a kill before its result leaves it to play out.
    journalRows.clear();
    // Entry r is the opening of round r; endRound and showResult rely on this order.
    for (int32_t r = 0; r < played.rounds; ++r) journalRows.push_back(cases->spendKey(played.caseIndex));
    // Written after the keys are spent because the text carries their rows: "2 1 3 high 77 40 41
    // 42" is case 2 with one bot over 3 rounds, seed 77 and rows 40 to 42.
    s.setString(underwayKey, BattleUnderway{played, journalRows}.text());
    roll();
}

void BattlePanel::Resume() {
    Engine& e = engine();
    const SettingsStore& s = e.settings();
    if (open() || !cases || !s.hasKey(underwayKey) || strips.size() < seatsMax || markers.size() < seatsMax) return;
    const std::optional<BattleUnderway> underway = BattleUnderway::parse(s.getString(underwayKey));
    // parse refuses a negative case index but does not know how many cases there are, so the upper
    // bound is tested here before showSetup or the strips can use it.
    if (!underway || underway->battle.caseIndex >= static_cast<int32_t>(cases->casesList.size())) {
        e.log().warn("BattlePanel: the battle under way cannot be read: \"" + s.getString(underwayKey) + "\"");
        return;
    }
    played = underway->battle;
    // The keys were spent when these rows were made, so this path spends none and adds no
    // openings.
    journalRows = underway->rows;
    e.log().line("BattlePanel: played out after a restart: " + commandOf(played));
    if (cases->caseViewPanel) cases->caseViewPanel->setActive(false);
    panel->setActive(true);
    Notice::post(e, LanguageManager::getLanguageText(e, resumedText));
    roll();
}

void BattlePanel::roll() {
    Engine& e = engine();
    // Gives each seat an empty list; endRound appends one drop a round, so a drop's place in the
    // list is its round.
    played.seats.assign(static_cast<size_t>(played.seatCount()), {});
    // Held through the rounds and the result, and released in Close once the battle is over.
    e.host().holdCover(true);
    setup->setActive(false);
    rolling->setActive(true);
    for (size_t i = 0; i < seatBlocks.size(); ++i)
        if (seatBlocks[i]) {
            // Blocks without a seat are hidden: with one bot, only blocks 0 and 1 stay.
            seatBlocks[i]->setActive(static_cast<int32_t>(i) < played.seatCount());
            if (Text* name = textOf(seatBlocks[i].get(), "Name")) name->text = seatName(e, static_cast<int32_t>(i));
            if (Text* drop = textOf(seatBlocks[i].get(), "Drop")) drop->text = "";
            if (Text* total = textOf(seatBlocks[i].get(), "Total")) total->text = moneyText(0);
        }
    round = 0;
    startRound();
}

void BattlePanel::startRound() {
    Engine& e = engine();
    stage = Stage::Rolling;
    if (roundText)
        roundText->text = LanguageManager::getLanguageText(e, roundFormat, std::to_string(round + 1)) + " / " +
                          std::to_string(played.rounds);
    // A filled `seats` also tells update that the strips of this round are ready to move.
    seats.assign(static_cast<size_t>(played.seatCount()), {});
    for (int32_t i = 0; i < played.seatCount(); ++i) {
        Seat& seat = seats[static_cast<size_t>(i)];
        Object& strip = *strips[static_cast<size_t>(i)];
        strip.rect.position.x = 0;
        seat.roll.speed = -590;
        // Seeded from seat and round alone, so what one seat draws cannot shift another's, and
        // replaying a round does not depend on the rounds before it.
        seat.stream.seed(played.drawSeed(i, round));
        // As an opening on a freshly loaded screen: the power first, then the strip, whose
        // first tile has no earlier one.
        withStream(e, seat.stream, [&] {
            seat.roll.power = static_cast<float>(e.random().range(60, 150));
            cases->weaponIndex = 0;
            cases->dropId = 0;
            cases->fillStrip(played.caseIndex, strip);
        });
    }
}

void BattlePanel::update() {
    if (!open()) return;
    Engine& e = engine();
    // The end of a pause is handled before any rolling and returns, so clearing the tiles and
    // filling the next strip fall in different frames.
    if (stage == Stage::Pause && e.time().time >= pauseUntil) {
        for (int32_t i = 0; i < played.seatCount(); ++i)
            for (const auto& tile : strips[static_cast<size_t>(i)]->children()) e.destroy(*tile);
        // `round` counts from 0 and is raised before the test: of 3 rounds, values 1 and 2 go on
        // and 3 brings the result.
        if (++round < played.rounds) {
            // The old tiles go at this frame's end; the new strip is filled on the next.
            stage = Stage::Rolling;
            // Left empty as the sign for the next update to call startRound.
            seats.clear();
        } else {
            showResult();
        }
        return;
    }
    if (stage != Stage::Rolling) return;
    if (seats.empty()) {
        startRound();
        return;
    }
    // As the single roll plays it: a roll step, then the strip's slide, fastRollSteps of them
    // a frame when the fast roll is on.
    const int steps = e.settings().getInt(CasesSort::fastRollKey) == 1 ? CasesSort::fastRollSteps : 1;
    // Covers all the steps of the frame: a strip that moves in the first fast step and rests in
    // the second still counts as moving, so the round ends on a frame in which no strip moved.
    bool moving = false;
    for (int step = 0; step < steps; ++step)
        for (size_t i = 0; i < seats.size(); ++i)
            if (seats[i].roll.step(e, *strips[i], markers[i].get(), markerReach)) moving = true;
    if (!moving) endRound();
}

void BattlePanel::endRound() {
    Engine& e = engine();
    for (int32_t i = 0; i < played.seatCount(); ++i) {
        Seat& seat = seats[static_cast<size_t>(i)];
        // None when the roll's drop text is not an item id; the seat then gets an empty drop at
        // price 0.
        const std::optional<ItemId> id = parseItemId(seat.roll.drop);
        DropIdentity identity;
        const CasesSort::Item* won = nullptr;
        const size_t row = journalRows[static_cast<size_t>(round)];
        // The seat's stream goes on from where the strip's fill left it, so a change in how much
        // startRound draws also changes the identities. When the player's row already has its
        // drop, the second branch draws the identity without counting it again.
        withStream(e, seat.stream, [&] {
            // The player's drop is an opening's, counted into its journal row (once: a round
            // played before a kill counted it then); a bot's drop is drawn the same way and
            // counts for no one.
            if (i == 0 && !dropCounted(e.settings(), row)) won = cases->countDrop(seat.roll.drop, identity, row);
            else if (id && (won = cases->weapon(id->caseIndex, id->level, id->weapon)))
                identity = drawIdentity(e.random(), cases->grading, won->wearLow, won->wearHigh);
        });
        const float price = won ? identity.price(cases->grading, won->itemPrice) : 0;
        // Added even when no item was found, so that drop r stays in step with round r and
        // journalRows[r].
        played.seats[static_cast<size_t>(i)].push_back({id.value_or(ItemId{}), identity, price});
        // Comes after the drop is added, since the total is summed from the list.
        showSeat(i);
        if (Text* drop = textOf(seatBlocks[static_cast<size_t>(i)].get(), "Drop"))
            drop->text = (won ? LanguageManager::getLanguageText(e, won->itemName) : "") + "  " + moneyText(price);
    }
    AudiosManager::play(e, "OpenCase");
    stage = Stage::Pause;
    // Set on the engine's clock; update leaves the stopped strips on screen until this time is
    // reached.
    pauseUntil = e.time().time + roundPause;
}

void BattlePanel::showSeat(int32_t seat) {
    // A layout with fewer blocks than seats shows no total for the rest; their drops still count.
    if (static_cast<size_t>(seat) >= seatBlocks.size()) return;
    if (Text* total = textOf(seatBlocks[static_cast<size_t>(seat)].get(), "Total"))
        total->text = totalText(played.total(seat));
}

void BattlePanel::showResult() {
    Engine& e = engine();
    SettingsStore& s = e.settings();
    stage = Stage::Result;
    // Taken once, after every seat has all its rounds, and used below for the winnings, the text
    // and the row colours.
    const int32_t winner = played.winner();
    // While this key is stored, BattleResume plays the battle again at the next start, so it goes
    // whether the player won or lost.
    s.deleteKey(underwayKey);
    // The winner takes all: the player's winnings are kept in this one frame, so in one
    // commit with the battle's settling; a lost battle leaves the player's drops unkept,
    // their journal rows "left".
    if (winner == 0) {
        for (int32_t i = 0; i < played.seatCount(); ++i)
            for (size_t r = 0; r < played.seats[static_cast<size_t>(i)].size(); ++r) {
                const Battle::Drop& d = played.seats[static_cast<size_t>(i)][r];
                const std::string item = fillItemId(d.id.caseIndex, d.id.level, d.id.weapon);
                const std::optional<int32_t> entry =
                    cases->keepDrop(item, d.identity, i == 0 ? std::optional<size_t>(journalRows[r]) : std::nullopt);
                // The player's own drops have their openings' rows; a bot's gets a row of its own.
                if (i == 0 || !entry) continue;
                // Reached only for a bot's drop that keepDrop gave an entry for; that entry ties
                // the new row to the kept item.
                JournalRow taken;
                taken.kind = JournalKind::Battle;
                taken.time = e.clock().now();
                taken.caseIndex = d.id.caseIndex;
                taken.item = item;
                taken.rarity = d.id.level;
                taken.price = d.price;
                taken.balance = storedBalance(s);
                taken.entry = *entry;
                taken.fate = JournalFate::Kept;
                taken.wear = d.identity.wear;
                taken.tallied = d.identity.tallied;
                JournalTable::of(s).add(std::move(taken));
            }
        addToCounter(s, wonKey, 1);
        // Counts the bots' drops and not the player's own: 2 bots over 3 rounds add 6.
        addToCounter(s, takenKey, played.bots * played.rounds);
    }
    double all = 0;
    // The sum runs over every seat, the player's too, because the winner takes all the drops; it
    // is shown only when the player has won.
    for (int32_t i = 0; i < played.seatCount(); ++i) all += played.total(i);
    if (winnerText)
        winnerText->text = winner == 0 ? LanguageManager::getLanguageText(e, wonFormat, totalText(all))
                                       : LanguageManager::getLanguageText(e, lostFormat, std::to_string(winner));
    for (size_t i = 0; i < resultRows.size(); ++i) {
        Object* row = resultRows[i].get();
        if (!row) continue;
        const auto seat = static_cast<int32_t>(i);
        row->setActive(seat < played.seatCount());
        // Past this point the row has a seat, which the lookup in played.seats below depends on.
        if (seat >= played.seatCount()) continue;
        if (Text* name = textOf(row, "Name")) {
            name->text = seatName(e, seat);
            name->color = seat == winner ? Color{0xf7 / 255.f, 0xc0 / 255.f, 0x4a / 255.f, 1}
                                         : Color{0xee / 255.f, 0xf2 / 255.f, 0xfa / 255.f, 1};
        }
        if (Text* total = textOf(row, "Total")) total->text = totalText(played.total(seat));
        const std::vector<Battle::Drop>& drops = played.seats[i];
        // Runs to maxRounds and not to the number of drops, so slots without a round are hidden:
        // after 2 rounds Drop0 and Drop1 show, Drop2 to Drop4 do not.
        for (size_t r = 0; r < static_cast<size_t>(Battle::maxRounds); ++r) {
            Object* slot = row->find("Drop" + std::to_string(r));
            if (!slot) continue;
            slot->setActive(r < drops.size());
            if (r >= drops.size()) continue;
            // Null when the catalogue has no such item, as for an empty drop; the picture is then
            // cleared and the price still shown.
            const CasesSort::Item* w = cases->weapon(drops[r].id.caseIndex, drops[r].id.level, drops[r].id.weapon);
            if (Object* picture = slot->find("Picture"))
                if (auto* image = picture->getComponent<Image>()) image->sprite = w ? w->itemSprite : Sprite();
            if (Text* price = textOf(slot, "Price")) {
                price->text = moneyText(drops[r].price);
                // The level is used as an index into rarityColors, so one that is no rarity keeps
                // the text's present colour.
                if (isRarity(drops[r].id.level)) price->color = rarityColors[drops[r].id.level];
            }
        }
    }
    rolling->setActive(false);
    results->setActive(true);
    if (winner == 0) AudiosManager::play(e, "OpenCase");
}

void BattlePanel::Close() {
    // Refused from the first roll to the last pause, so a battle whose keys are paid runs on to
    // showResult and is settled there.
    if (!open() || stage == Stage::Rolling || stage == Stage::Pause) return;
    Engine& e = engine();
    // Read before the stage is reset, because the two ways out differ: after a battle the cover is
    // released and scene 0 is loaded again, while leaving the setup only brings the case view
    // back.
    const bool afterBattle = stage == Stage::Result;
    stage = Stage::Setup;
    panel->setActive(false);
    if (afterBattle) {
        e.host().holdCover(false);
        SceneManager::of(e).loadScene(0);
    } else if (cases->caseViewPanel) {
        cases->caseViewPanel->setActive(true);
    }
}

} // namespace cr
