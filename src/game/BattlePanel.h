#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/Battle.h"
#include "game/StripRoll.h"
#include "platform/core/Component.h"
#include "platform/core/Random.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Graphics.h"

namespace cr {

class CasesSort;

// A case battle against bots, played on screen: the player picks the case, 1 to 3 bots, the
// mode and 1 to 5 rounds and pays a key a round; each round every seat's strip rolls, one
// under the other, each an opening of its own with the battle's draws for that seat and round
// (Battle::drawSeed), so the drops are those `caseroll battle` gives for the same seed. The
// winner takes every drop: when it is the player, all of them are kept in one frame's commit.
// A battle left before its result (the game killed mid-roll) is played out at the next start.
class BattlePanel : public Component {
public:
    static constexpr const char* typeName = "BattlePanel";
    static void describe(Describe<BattlePanel>& d);

    static constexpr int32_t seatsMax = Battle::maxBots + 1;
    static constexpr const char* wonKey = "achievement9"; // the battles the player won
    // The bots' drops kept from battles won: entries that, like a contract's weapon, come
    // from no opening of the player's; each has a journal row of its own kind.
    static constexpr const char* takenKey = "BattleTaken";
    // The battle under way (BattleUnderway::text()), stored in the commit that spends its
    // keys and removed in the one that settles it.
    static constexpr const char* underwayKey = "BattleUnderway";
    // How far up a marker looks for its strip's tile: not as far as the strip above.
    static constexpr float markerReach = 150;
    // How long a round's drops stand before the next round rolls.
    static constexpr double roundPause = 1.2;

    Ref<CasesSort> cases;
    Ref<Object> panel;
    Ref<Object> setup; // the choices before the battle
    Ref<Image> casePicture;
    Ref<Text> caseText;
    Ref<Text> botsText;
    Ref<Text> roundsText;
    Ref<Text> modeText;
    Ref<Text> costText;
    Ref<Object> rolling;
    Ref<Text> roundText;
    // A seat's block while rolling: its Name, Drop and Total texts over its strip.
    std::vector<Ref<Object>> seatBlocks;
    std::vector<Ref<Object>> strips; // filled with tiles and slid, each at its own speed
    std::vector<Ref<Object>> markers;
    Ref<Object> results;
    Ref<Text> winnerText;
    // A seat's result: its Name and Total texts and Drop0 to Drop4, each a Picture and a Price.
    std::vector<Ref<Object>> resultRows;

    static constexpr const char* fewKeysText = "Not enough keys: this battle costs {0}";
    static constexpr const char* botsFormat = "Bots: {0}";
    static constexpr const char* roundsFormat = "Rounds: {0}";
    static constexpr const char* highText = "HIGHEST WINS";
    static constexpr const char* lowText = "LOWEST WINS";
    static constexpr const char* costFormat = "Keys it costs: {0}";
    static constexpr const char* haveFormat = "You have {0}";
    static constexpr const char* roundFormat = "Round {0}";
    static constexpr const char* playerText = "You";
    static constexpr const char* botFormat = "Bot {0}";
    static constexpr const char* wonFormat = "You win every drop: {0}";
    static constexpr const char* lostFormat = "Bot {0} wins; your drops are lost";
    static constexpr const char* resumedText = "Your unfinished battle plays out now";

    void update() override; // the strips' roll steps, then the pause between rounds
    void Show();            // the setup, for the case the list shows first
    void ChangeCase(int32_t step);
    void ChangeBots(int32_t step);
    void ChangeRounds(int32_t step);
    void ToggleMode();
    void Start(); // pays the keys and rolls the first round; with too few keys, says so
    // Plays out the battle under way, when one is stored, with its seed and the keys it
    // spent: the same drops and winner as it would have had.
    void Resume();
    void Close(); // back to the case list, from the setup or the result
    bool open() const;
    bool playing() const { return stage != Stage::Setup; }
    // The battle so far: its setup, its seed (drawn from the game's random source at Start)
    // and the drops of the rounds played.
    const Battle& battle() const { return played; }

private:
    enum class Stage { Setup, Rolling, Pause, Result };
    struct Seat {
        Random stream; // the draws of this seat's opening of the round
        StripRoll roll;
    };
    void showSetup();
    void roll(); // the rounds of the battle whose keys are paid
    void startRound();
    void endRound();
    void showResult();
    void showSeat(int32_t seat);
    Battle played;
    Stage stage = Stage::Setup;
    int32_t round = 0;
    std::vector<Seat> seats;
    std::vector<size_t> journalRows; // the player's openings, a round each
    double pauseUntil = 0;
};

// Asks the battle panel, hidden where no hook of its own runs, to play out a battle under way
// as the case screen starts: in the first frame's update, once the case list's start has
// shown it.
class BattleResume : public Component {
public:
    static constexpr const char* typeName = "BattleResume";
    static void describe(Describe<BattleResume>& d);

    Ref<BattlePanel> battle;

    void update() override;

private:
    bool asked = false;
};

} // namespace cr
