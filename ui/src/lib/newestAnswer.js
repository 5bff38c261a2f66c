// Answers may come back out of order (browser mode sends requests side by side; a slow answer
// can arrive after a quicker later one): only the newest request's answer should be used, so
// data from before a change never replaces data from after it.

/**
 * One line of requests where the newest wins. Each call starts a request and returns a check
 * that stays true until a later request starts:
 *
 *   const startRequest = newestAnswerWins();
 *   const isNewest = startRequest();
 *   const answer = await invoke(...);
 *   if (!isNewest()) return;
 */
export function newestAnswerWins() {
  let newest = 0;
  return function startRequest() {
    const mine = ++newest;
    return () => mine === newest;
  };
}
