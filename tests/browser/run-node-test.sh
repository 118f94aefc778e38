#!/bin/sh
# Runs one browser test file with node's test runner, after installing the locked
# playwright-core when node_modules is missing or holds another version.
set -eu
cd "$(dirname "$0")"
locked=$(node -p "require('./package-lock.json').packages['node_modules/playwright-core'].version")
installed=$(node -p "try { require('./node_modules/playwright-core/package.json').version } catch { '' }")
if [ "$installed" != "$locked" ]; then
    npm ci --no-audit --no-fund --silent
fi
exec node --test "$@"
