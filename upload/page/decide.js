// What the page does next for one file, given the answer to what it did last: nothing but a
// function of its state and the answer, so each rule of an upload is one case of a table.
//
// The page asks about an id (GET) or sends from an offset (PUT); it pauses when a request
// failed (until the page is shown and online again, then it asks), waits when the computer is
// still saving (then asks again), and is done once the computer has saved or refused the file.

export const firstRetry = 1000;
export const lastRetry = 30000;
// Conflicting answers in a row before the computer's last word is taken as final.
export const conflictLimit = 4;
// Asked about an id whose every byte went out, the computer may not know it only while it is
// saving the file (an older receiver): this many such answers, a back-off apart, say it is gone.
export const unknownLimit = 5;

// The first step for a file of size bytes: ask about an id kept from an earlier visit, else send
// it whole under a new one. savedPrefix is how the computer's answer for a saved file begins.
export function begin(size, keptId, savedPrefix) {
  return {
    size,
    savedPrefix,
    step: keptId ? "ask" : "put",
    newId: !keptId,
    offset: 0,
    delay: firstRetry,
    conflicts: 0,
    allSent: false,
    unknownAnswers: 0,
    refusedFrom: -1,
  };
}

// The state after answer, the answer to state.step ("ask", "pause" and "wait" all end in a
// question). answer: { status (0 when the request failed), held (Upload-Offset, -1 without one),
// length (Upload-Length, null without one), message, and for a PUT sentAll (its last byte went
// out) and moved (any of its bytes went out) }.
//
// The next step is state.step: "ask", "put" (from state.offset, under a new id when state.newId),
// "pause" or "wait" (for state.wait milliseconds, then ask), or "done" (state.ok, state.text).
export function decide(state, answer) {
  const next = { ...state, newId: false };
  delete next.wait;
  return state.step === "put" ? afterPut(next, answer) : afterAsk(next, answer);
}

function done(state, ok, text) {
  return { ...state, step: "done", ok, text };
}

// The back-off grows with each pause or wait, and starts over once bytes move again.
function backOff(state, step) {
  return { ...state, step, wait: state.delay, delay: Math.min(state.delay * 2, lastRetry) };
}

// What an answer to GET says of a file whose every byte the computer holds or was sent: it is
// saved, or being saved (ask again), so it is never sent from 0 a second time; the computer
// knows nothing of it only once it has said so for a while.
function afterAsk(state, { status, held, length, message }) {
  if (status === 0) return backOff(state, "pause");
  const sameFile = length === String(state.size);
  const heldHere = sameFile ? held : -1;
  if (status === 200 && heldHere === state.size) {
    if (message.startsWith(state.savedPrefix)) return done(state, true, message);
    return backOff(state, "wait");
  }
  if (status === 404 && state.allSent) {
    if (state.unknownAnswers >= unknownLimit) return done(state, false, message);
    return backOff({ ...state, unknownAnswers: state.unknownAnswers + 1 }, "wait");
  }
  const put = { ...state, step: "put", refusedFrom: -1 };
  // It holds just what the refused request went on from: the id is another name's.
  if (status === 200 && sameFile && held === state.refusedFrom)
    return { ...put, newId: true, offset: 0, allSent: false };
  // Less than all of it: what the computer holds is where this file goes on, no second copy.
  if (status === 200 && sameFile && held >= 0) return { ...put, offset: held, allSent: false };
  // Held for another size is not this file.
  if (status === 200) return { ...put, newId: true, offset: 0 };
  if (status === 404) return { ...put, offset: 0 };
  return done(state, false, message);
}

function afterPut(state, { status, held, message, sentAll, moved }) {
  const from = state.offset;
  const sent = {
    ...state,
    allSent: state.allSent || sentAll,
    delay: moved ? firstRetry : state.delay,
  };
  if (status === 201) return done(sent, true, message);
  if (status === 200 && held > from && held <= state.size) return { ...sent, step: "put", offset: held, conflicts: 0 };
  let conflicts = sent.conflicts;
  const unsure = sent.allSent && (status === 404 || (status === 409 && ++conflicts <= conflictLimit));
  // Saved already, being saved, its end's answer lost, or another file's: asking tells which.
  if ((status === 409 && held === state.size) || unsure) {
    const refusedFrom = status === 409 && held === from ? from : -1;
    return { ...sent, step: "ask", conflicts, refusedFrom };
  }
  // The computer dropped what it held: start again.
  const lost = status === 404 && from > 0;
  if ((status === 409 || status === 200 || lost) && ++conflicts <= conflictLimit) {
    const retry = { ...sent, step: "put", conflicts };
    if (lost) return { ...retry, offset: 0 };
    // The offset it holds is the one sent: the id belongs to another name or size.
    if (held === from || held < 0 || held > state.size) return { ...retry, newId: true, offset: 0 };
    return { ...retry, offset: held };
  }
  if (status === 0) return backOff({ ...sent, conflicts }, "pause");
  return done(sent, false, message);
}
