// Stand-in page: calls the three start-up commands through the desktop bridge, one after
// another, and shows each answer. document.body.dataset.ready tells a test it is done.
(async () => {
  const status = document.getElementById('status');
  const answers = document.getElementById('answers');
  const bridge = window.__QUORVALE__;
  if (!bridge) {
    status.textContent = 'No desktop bridge in this page.';
    return;
  }
  const show = (name, text) => {
    const term = document.createElement('dt');
    term.textContent = name;
    const value = document.createElement('dd');
    value.textContent = text;
    answers.append(term, value);
  };
  for (const command of ['settings', 'accounts', 'config']) {
    try {
      show(command, JSON.stringify(await bridge.invoke(command, {}), null, 2));
    } catch (error) {
      show(command, 'We hit a snag: ' + error);
    }
  }
  status.textContent = 'This is the placeholder page; build the interface into ui/dist to replace it.';
  document.body.dataset.ready = 'true';
})();
