#!/bin/sh
# Runs one test file with node's test runner (or, with --lint, ESLint over the pages' scripts
# from the top of the tree), after installing the locked packages when node_modules is missing
# or holds another version of one of them.
set -eu
cd "$(dirname "$0")"
for package in playwright-core puppeteer-core eslint; do
    locked=$(node -p "require('./package-lock.json').packages['node_modules/$package'].version")
    installed=$(node -p "try { require('./node_modules/$package/package.json').version } catch { '' }")
    if [ "$installed" != "$locked" ]; then
        npm ci --no-audit --no-fund --silent
        break
    fi
done
if [ "${1:-}" = --lint ]; then
    cd ../..
    exec node tests/browser/node_modules/eslint/bin/eslint.js --config tests/browser/eslint.config.mjs \
        --max-warnings 0 upload/page share/page
fi
exec node --test "$@"
