# Front door: `make run` and `make test` work on a fresh Debian 12 machine as root.
BUILD ?= build
JOBS  ?= $(shell nproc)
# The package is built apart: it turns the update check off (its updates come from apt).
PACKAGE_BUILD ?= $(BUILD)-package
PREFIX ?= /usr/local

.PHONY: all deps ui build run check test test-unit test-e2e bench clean package package-page install uninstall

all: build

deps:
	@scripts/install-deps

# The page is built first: the executable embeds what the ui build produced.
ui: deps
	@cd ui && npm run --silent build

# What the package is built from: the page, built here unless PAGE_BUILT=1 says this run of
# make built it already (`make test` checks the package right after its own page build). The
# page must be there either way, or the package would embed the placeholder page.
ifeq ($(PAGE_BUILT),1)
package-page:
	@test -f ui/dist/index.html || { echo "make package: PAGE_BUILT=1 but no page in ui/dist" >&2; exit 1; }
else
package-page: ui
endif

build: ui
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run

# Layout and type checks first (C++ against .clang-format, the page with svelte-check and
# Prettier): a finding fails the run before anything is built.
check: deps
	@scripts/check-format

# The checks, the GoogleTest suites, then each fuzz target briefly and the package check beside
# the page's tests and journeys.
test: check test-unit
	@scripts/test-after-unit $(BUILD) $(PACKAGE_BUILD)

test-unit: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-e2e: build
	@scripts/test-e2e $(BUILD)

bench: build
	@scripts/install-deps --bench
	@scripts/bench $(BUILD)

# A .deb of the executable, its modules, manual page, desktop entry, icons, metainfo,
# copyright and changelog, under /usr.
# cpack installs without building every target first (the tests and benchmarks are not
# packaged): the three targets built here are all the package holds. The package is compiled as
# the main build is (cpack strips the debug information), so ccache answers every object but
# those that read the package's own build settings.
package: package-page
	@cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUORVALE_UPDATES_FROM_PACKAGE_MANAGER=ON -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target quorvale quorvale_icons quorvale_docs
	@cd $(PACKAGE_BUILD) && cpack -G DEB >/dev/null
	@ls $(PACKAGE_BUILD)/quorvale_*.deb

# The same files for a build from source; DESTDIR stages them elsewhere.
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# Removes what the last `make install` put in place (the build folder's install manifest).
uninstall:
	@scripts/uninstall $(BUILD)/install_manifest.txt

clean:
	rm -rf $(BUILD) $(PACKAGE_BUILD)
