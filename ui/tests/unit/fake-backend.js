// A backend for unit tests that holds every call until the test answers it, in any order.

export function fakeBackend() {
  const calls = [];
  function invoke(command, args) {
    return new Promise((resolve, reject) => calls.push({ command, args, resolve, reject }));
  }
  // Lets every continuation of an answered call run.
  const settled = () => new Promise((resolve) => setTimeout(resolve, 0));
  return { invoke, calls, settled };
}
