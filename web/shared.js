// What the page's modules share: the core once it has loaded, the tables it hands over, and whether the game
// has ended (File > Exit).
export const app = {
  core: null,
  ended: false,
  tables: null,
  // The commands the page carries out itself: Exit, and About, whose box is the page's.
  cmd: { AppAbout: 0, AppExit: 0 },
  // KeyboardEvent to the game's virtual-key code, and to an accelerator's command; from the tables.
  translateKey: () => 0,
  acceleratorOf: () => 0,
};

export const $ = (id) => document.getElementById(id);
export const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
