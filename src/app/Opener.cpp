/*
 * Plays one case opening on a real engine and reads the drop off the screen's components. The
 * constructor readies the engine and the screen to copy; open() seeds, copies, steps frames until
 * the drop panel shows, collects the result, then clears up so the same Opener can go again.
 */
#include "app/Opener.h"

#include <stdexcept>

#include "app/FrameLoop.h"
#include "game/CasesSort.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Layout.h"

namespace cr {

Opener::Opener(const std::filesystem::path& assets) : engine(Resources(assets)), storeIn(engine.install(store)) {
    engine.log().setEcho(false);
    engine.layoutSystem = [this] { layoutTree(engine); };
    Object* holder = engine.createObject("Pristine");
    // Switched off before the screen is hung under it; the copies get no parent, so this does not
    // hold them back.
    holder->setActive(false);
    auto loaded = SceneLoader::load(engine.resources(), "scenes/odds.json");
    pristine = loaded[0].get();
    engine.addRoots(std::move(loaded));
    pristine->setParent(holder, false);
}

Opened Opener::open(int32_t caseIndex, uint64_t seed) {
    engine.random().seed(seed);
    Object* screen = engine.instantiate(*pristine, pristine->worldPosition(), nullptr);
    // Set anew for each opening, since the store is emptied at the end of the last.
    store.setInt(numberedKey("key", caseIndex), 1);
    engine.frame(frameStep); // the screen's start-up
    CasesSort& cs = *screen->getComponent<CasesSort>();
    cs.caseOpenButton(caseIndex);
    Opened out;
    while (!cs.dropedWeaponPanel->activeSelf()) {
        engine.frame(frameStep);
        // At 60 frames a second, 60 * 120 = 7200 frames may pass; frame 7201 throws.
        if (++out.frames > 60L * 120)
            throw std::runtime_error("an opening of case " + std::to_string(caseIndex) + " with seed " +
                                     std::to_string(seed) + " did not stop within 120 s");
    }
    out.itemName = cs.checkSprite->object().name;
    out.id = parseItemId(out.itemName);
    if (out.id) {
        if (const CasesSort::Item* w = cs.weapon(out.id->caseIndex, out.id->level, out.id->weapon)) {
            out.identity = cs.droppedIdentity();
            out.price = out.identity.price(cs.grading, w->itemPrice);
        } else {
            // The name parsed but no such weapon exists: identity and price keep their defaults.
            out.id.reset();
        }
    }
    engine.destroy(*screen);
    engine.log().clear();
    // Nothing of one opening goes to the next: not its counters, nor its journal row, which
    // would otherwise pile up over a long run.
    store.deleteAll();
    return out;
}

} // namespace cr
